#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// How many data lines hold an area code (three digits) or a state (a blank, then two capital
// letters from the column on) at a column. Columns count from 1.
//
// The configured columns are counted on every line. So is every column over the first
// `surveyedLines` lines; after them, only the columns that fit at least a tenth of those lines
// are followed on, since a census of every column of every line would cost more than the search
// it is meant to match. A column that fits 80% of a long list fits a tenth of its first lines
// unless the list changes its layout further down.
class ColumnCensus {
public:
    static constexpr std::uint64_t surveyedLines = 4096;

    ColumnCensus(int areaColumn, int stateColumn);
    void countLine(std::string_view line);
    // Settles the counts; call once the last line is in, before reading them.
    void finish();

    // Exact for the configured column and the best one; 0 for a column not followed.
    std::uint64_t areaLinesAt(int column) const { return at(area_, column); }
    std::uint64_t stateLinesAt(int column) const { return at(state_, column); }
    // The column most lines fit, the first of equals; 0 when no line fits anywhere.
    int bestAreaColumn() const { return best(area_); }
    int bestStateColumn() const { return best(state_); }

private:
    void countEveryColumn(std::string_view line);
    void countFollowed(std::string_view line);
    void chooseFollowed();

    // Counters for 64 columns side by side: plane k holds bit k of every column's count, so one
    // line's mask is added with a few word operations instead of one increment per column.
    static constexpr unsigned planeCount = 16;
    using Planes = std::array<std::uint64_t, planeCount>;

    static std::uint64_t at(const std::vector<std::uint64_t>& counts, int column);
    static int best(const std::vector<std::uint64_t>& counts);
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
    std::uint64_t lines_ = 0;
    // After the surveyed lines: the column indexes still counted, and those no longer.
    std::vector<std::size_t> followedArea_;
    std::vector<std::size_t> followedState_;
    // The current line, padded with zero bytes so that whole 16-byte pieces can be looked at.
    std::vector<unsigned char> padded_;
};
