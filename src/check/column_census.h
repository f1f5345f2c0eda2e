#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// For every column of the data lines, how many lines hold an area code there (three digits) and
// how many a state (a blank, then two capital letters from the column on). Columns count from 1.
class ColumnCensus {
public:
    void countLine(std::string_view line);

    std::uint64_t areaLinesAt(int column) const { return at(area_, column); }
    std::uint64_t stateLinesAt(int column) const { return at(state_, column); }
    // The column most lines fit, the first of equals; 0 when no line fits anywhere.
    int bestAreaColumn() const { return best(area_); }
    int bestStateColumn() const { return best(state_); }

private:
    static std::uint64_t at(const std::vector<std::uint64_t>& counts, int column);
    static int best(const std::vector<std::uint64_t>& counts);
    // Index i holds column i + 1.
    std::vector<std::uint64_t> area_;
    std::vector<std::uint64_t> state_;
};
