#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Four bytes at a time: bytes 0 to 2 of a little-endian word.
namespace codeBytes {

inline std::uint32_t load4(const char* p) {
    std::uint32_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// Each byte less its lowest value is below the count of values when neither the difference nor
// the difference plus 128 - count reaches 128. A byte below its lowest value borrows from the
// next and a sum above 255 carries into it, but both only where the lower byte fails already.
inline bool threeDigits(std::uint32_t x) {
    const std::uint32_t d = x - 0x303030u;
    return ((d | (d + 0x767676u)) & 0x808080u) == 0;
}

// Byte 0 is a blank, bytes 1 and 2 capital letters.
inline bool blankAndTwoCapitals(std::uint32_t x) {
    const std::uint32_t d = x - 0x414100u;
    return (((d | (d + 0x666600u)) & 0x808000u) | ((x ^ 0x20u) & 0xFFu)) == 0;
}

}  // namespace codeBytes

// How many data lines hold an area code (three digits) or a state (a blank, then two capital
// letters from the column on) at a column. Columns count from 1.
//
// Every column is counted over the first `surveyedLines` lines. After them only the configured
// column goes on being counted, for a kind whose column is set, and with it, when it fits fewer
// than half of those lines, the promising ones (the one most of them fit, and others that at
// least half of them fit, `promisingMost` at most), since a census of every column of every line
// would cost more than the search it is meant to keep up with. A column that fits most of a long
// list fits most of its first lines unless the list changes its layout further down.
class ColumnCensus {
public:
    static constexpr std::uint64_t surveyedLines = 4096;
    // A telephone number alone fills four area columns (area code, exchange, two in the line
    // number), so a few more than that.
    static constexpr std::size_t promisingMost = 7;

    ColumnCensus(int areaColumn, int stateColumn);
    // Inline: it runs for every data line of a long list.
    void countLine(std::string_view line) {
        if (lines_ < surveyedLines) {
            countEveryColumn(line);
            if (++lines_ == surveyedLines) chooseFollowed();
        } else {
            countFollowed(line);
        }
    }
    // Settles the counts; call once the last line is in, before reading them.
    void finish();

    // After the surveyed lines: the columns still counted, with hits of their own, for a loop
    // over many lines to keep in registers and hand back with addHits.
    struct Followed {
        static constexpr std::size_t most = promisingMost + 1;  // and the configured one
        std::array<std::size_t, most> area{};
        std::array<std::size_t, most> state{};
        std::size_t areaCount = 0;
        std::size_t stateCount = 0;
        std::array<std::uint64_t, most> areaHits{};
        std::array<std::uint64_t, most> stateHits{};

        void count(const char* line, std::size_t n) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(line);
            auto digit = [bytes](std::size_t i) { return static_cast<unsigned>(bytes[i] - '0') < 10u; };
            auto capital = [bytes](std::size_t i) { return static_cast<unsigned>(bytes[i] - 'A') < 26u; };
            for (std::size_t k = 0; k < areaCount; ++k) {
                const std::size_t i = area[k];
                if (i + 2 < n && digit(i) && digit(i + 1) && digit(i + 2)) ++areaHits[k];
            }
            // A state column is never followed at index 0: the blank before it stands in the line.
            for (std::size_t k = 0; k < stateCount; ++k) {
                const std::size_t i = state[k];
                if (i + 1 < n && bytes[i - 1] == ' ' && capital(i) && capital(i + 1)) ++stateHits[k];
            }
        }

        // The same for a line whose line end can be read too, as every line of a run but a
        // file's unended last one: a column costs one four-byte load and a few word operations,
        // and no branch for the processor to guess wrong on an irregular list. A column the line
        // is too short for is looked at in four NULs instead.
        void countEnded(const char* line, std::size_t n) {
            if constexpr (std::endian::native != std::endian::little) {
                count(line, n);
            } else {
                static constexpr char noBytes[4] = {};
                for (std::size_t k = 0; k < areaCount; ++k) {
                    const std::size_t i = area[k];
                    areaHits[k] += codeBytes::threeDigits(codeBytes::load4(i + 2 < n ? line + i : noBytes));
                }
                for (std::size_t k = 0; k < stateCount; ++k) {
                    const std::size_t i = state[k];
                    stateHits[k] += codeBytes::blankAndTwoCapitals(codeBytes::load4(i + 1 < n ? line + i - 1 : noBytes));
                }
            }
        }
    };
    bool surveying() const { return lines_ < surveyedLines; }
    // The columns followed, with no hits yet.
    Followed followed() const {
        Followed f = followed_;
        f.areaHits = f.stateHits = {};
        return f;
    }
    void addHits(const Followed& counted);

    // Exact for the configured column and the promising ones of a long list; 0 for the others.
    std::uint64_t areaLinesAt(int column) const { return at(area_, column); }
    std::uint64_t stateLinesAt(int column) const { return at(state_, column); }
    // The column most lines fit, the first of equals; 0 when no line fits anywhere.
    int bestAreaColumn() const { return best(area_); }
    int bestStateColumn() const { return best(state_); }
    // True when past the surveyed lines the configured column was counted alone, since most of
    // them fit it: no other column has a count to report.
    bool areaOthersDropped() const { return areaOthersDropped_; }
    bool stateOthersDropped() const { return stateOthersDropped_; }
    // The columns at least `lines` lines fit (one at least), from left to right.
    std::vector<int> areaColumnsFitting(std::uint64_t lines) const { return fitting(area_, lines); }
    std::vector<int> stateColumnsFitting(std::uint64_t lines) const { return fitting(state_, lines); }

private:
    void countEveryColumn(std::string_view line);
    void countFollowed(std::string_view line) {
        followed_.count(line.data(), line.size());
    }
    void chooseFollowed();

    // Counters for 64 columns side by side: plane k holds bit k of every column's count, so one
    // line's mask is added with a few word operations instead of one increment per column.
    static constexpr unsigned planeCount = 16;
    using Planes = std::array<std::uint64_t, planeCount>;

    static std::uint64_t at(const std::vector<std::uint64_t>& counts, int column);
    static int best(const std::vector<std::uint64_t>& counts);
    static std::vector<int> fitting(const std::vector<std::uint64_t>& counts, std::uint64_t lines);
    static void add(Planes& planes, std::uint64_t mask);
    static void flush(std::vector<Planes>& planes, std::vector<std::uint64_t>& counts);
    void flushAll();

    std::vector<Planes> areaPlanes_;
    std::vector<Planes> statePlanes_;
    std::uint64_t linesInPlanes_ = 0;
    // Index i holds column i + 1.
    std::vector<std::uint64_t> area_;
    std::vector<std::uint64_t> state_;
    int areaColumn_;
    int stateColumn_;
    bool areaOthersDropped_ = false;
    bool stateOthersDropped_ = false;
    std::uint64_t lines_ = 0;
    // After the surveyed lines: the columns still counted, and their hits since the last flush.
    Followed followed_;
    // The current line, padded with zero bytes so that whole 16-byte pieces can be looked at.
    std::vector<unsigned char> padded_;
};
