#pragma once
#include <cstddef>
#include <string_view>

// Finding the bytes that shape a text file (CR, LF, NUL and character 26) in raw text, sixteen
// bytes at a time: these scans are most of what a search of a large list costs.
namespace lineBytes {

inline constexpr char nul = 0;
inline constexpr char lineFeed = 10;
inline constexpr char carriageReturn = 13;
inline constexpr char endOfFile = 26;

// The first byte in [p, e) that is CR, LF, NUL or 26, or e.
const char* findSpecial(const char* p, const char* e);
// The first NUL or 26 in [p, e), or e.
const char* findNulOrEnd(const char* p, const char* e);
// The first byte in [p, e) that is not NUL, or e.
const char* skipNuls(const char* p, const char* e);
// The first CR or LF in text at or after from, or text.size().
std::size_t findLineEnd(std::string_view text, std::size_t from);
// The last CR or LF in text at or after from and before to, or npos: where the line holding
// `to` starts, looked for from `to` back.
std::size_t findLastLineEnd(std::string_view text, std::size_t from, std::size_t to);

// Where the next line starts after the line end at `end` (a CR LF counts as one), or text.size()
// when `end` is the end of the text.
inline std::size_t afterLineEnd(std::string_view text, std::size_t end) {
    if (end >= text.size()) return text.size();
    if (text[end] == carriageReturn && end + 1 < text.size() && text[end + 1] == lineFeed) return end + 2;
    return end + 1;
}

}  // namespace lineBytes
