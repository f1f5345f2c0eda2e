#include "text/text_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "records/door_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char nul = 0;
constexpr char lineFeed = 10;
constexpr char carriageReturn = 13;
constexpr char endOfFile = 26;

// Big enough that a long list costs few read calls, small enough to stay in the processor's
// cache while it is scanned (a larger one measured twice as slow); a small file gets a buffer
// its own size.
constexpr std::size_t maxBuffer = 64 * 1024;
constexpr std::size_t minBuffer = 4096;

bool isSpecial(char c) {
    return c == carriageReturn || c == lineFeed || c == nul || c == endOfFile;
}

// The first byte in [p, e) that is CR, LF, NUL or 26, or e. Runs of plain text are skipped
// sixteen bytes at a time: this scan is most of the cost of searching a large list.
const char* findSpecial(const char* p, const char* e) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(carriageReturn);
    const __m128i lf = _mm_set1_epi8(lineFeed);
    const __m128i zero = _mm_setzero_si128();
    const __m128i eof = _mm_set1_epi8(endOfFile);
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, eof)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < e && !isSpecial(*p)) ++p;
    return p;
}

}  // namespace

TextFile::TextFile(const std::string& hostPath) : file_(hostPath) {
    capacity_ = maxBuffer;
    if (const std::optional<std::size_t> size = file_.regularSize())
        capacity_ = std::clamp(*size + 1, minBuffer, maxBuffer);
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

TextFile::~TextFile() { close(); }

void TextFile::close() {
    file_.close();
    ended_ = true;
    pos_ = end_ = 0;
}

// Reads the next block once the current one is used up; false at the end of the bytes.
bool TextFile::fill() {
    if (bytesDone_ || !file_.isOpen()) return false;
    const std::size_t count = file_.read(buffer_.get(), capacity_);
    pos_ = 0;
    end_ = count;
    if (count == 0) bytesDone_ = true;
    return count > 0;
}

// Steps over dropped NUL bytes; false when the bytes run out first.
bool TextFile::skipNuls() {
    for (;;) {
        while (pos_ < end_ && buffer_[pos_] == nul) ++pos_;
        if (pos_ < end_) return true;
        if (!fill()) return false;
    }
}

bool TextFile::atEnd() {
    if (ended_) return true;
    // The common case, a plain byte waiting in the buffer, costs no call.
    if (pos_ < end_ && buffer_[pos_] != nul && buffer_[pos_] != endOfFile) return false;
    if (!skipNuls() || buffer_[pos_] == endOfFile) ended_ = true;
    return ended_;
}

void TextFile::readTextLine(std::string& line) {
    if (atEnd()) throw DoorError{errorCode::inputPastEnd};
    line.clear();
    for (;;) {
        if (pos_ == end_ && !fill()) return;  // the last line needs no line end
        const char* const block = buffer_.get();
        const char* const from = block + pos_;
        const char* const stop = findSpecial(from, block + end_);
        if (stop != from) line.append(from, static_cast<std::size_t>(stop - from));
        pos_ = static_cast<std::size_t>(stop - block);
        if (pos_ == end_) continue;
        const char c = *stop;
        if (c == endOfFile) {
            ended_ = true;  // nothing from here on is ever read
            return;
        }
        ++pos_;
        if (c == nul) continue;
        if (c == lineFeed) return;
        // The CR ends the line; an LF right after it belongs to the line end.
        if ((pos_ < end_ && buffer_[pos_] != nul) || skipNuls()) {
            if (buffer_[pos_] == lineFeed) ++pos_;
        }
        return;
    }
}

std::string TextFile::readTextLine() {
    std::string line;
    readTextLine(line);
    return line;
}
