/*
 * Tallies where area codes and states stand in the lines of a list, to tell which column settings
 * would fit it. countLine fills two tables that grow as needed, and the const questions read them.
 * Columns count from 1 and table indexes from 0, so column c is kept at index c - 1.
 */
#include "check/column_census.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "ascii/character_class.h"

namespace {

// A column setting is a 16-bit number, so no column beyond this can be configured.
constexpr std::size_t lastColumn = std::numeric_limits<std::int16_t>::max();

}  // namespace

void ColumnCensus::countLine(std::string_view line) {
    // Three digits need two bytes after the first: a 10-byte line has 8 starts, indexes 0 to 7.
    // Shorter lines are caught before the unsigned subtraction can wrap.
    const std::size_t codeStarts = std::min(line.size() < 3 ? 0 : line.size() - 2, lastColumn);
    if (areaAt_.size() < codeStarts) areaAt_.resize(codeStarts);
    for (std::size_t i = 0; i < codeStarts; ++i)
        if (isDigit(line[i]) && isDigit(line[i + 1]) && isDigit(line[i + 2])) ++areaAt_[i];

    // Only the last blank and two capitals counts: a setting left of it fits the line, whatever
    // stands before.
    for (std::size_t end = line.size(); end >= 3; --end) {
        if (line[end - 3] == ' ' && isCapital(line[end - 2]) && isCapital(line[end - 1])) {
            // For "AB TX" end is 5, the T is column 4, and index 3 is raised.
            const std::size_t column = std::min(end - 1, lastColumn);  // of the first capital
            if (stateLast_.size() < column) stateLast_.resize(column);
            ++stateLast_[column - 1];
            break;
        }
    }
}

std::uint64_t ColumnCensus::areaLinesAt(int column) const {
    if (column < 1 || static_cast<std::size_t>(column) > areaAt_.size()) return 0;
    return areaAt_[static_cast<std::size_t>(column - 1)];
}

std::uint64_t ColumnCensus::stateLinesFrom(int column) const {
    std::uint64_t lines = 0;
    // A setting fits each line whose state stands at or right of it, hence the sum to the end.
    // Columns below 1 count as 1.
    for (std::size_t i = static_cast<std::size_t>(std::max(column, 1) - 1); i < stateLast_.size(); ++i)
        lines += stateLast_[i];
    return lines;
}

std::vector<int> ColumnCensus::areaColumnsFitting(std::uint64_t lines) const {
    std::vector<int> columns;
    for (std::size_t i = 0; i < areaAt_.size(); ++i)
        if (areaAt_[i] > 0 && areaAt_[i] >= lines) columns.push_back(static_cast<int>(i) + 1);
    return columns;
}

ColumnCensus::StateSettings ColumnCensus::widestStateSettings(std::uint64_t lines) const {
    StateSettings widest;
    std::uint64_t fit = 0;  // the lines setting `column` fits
    for (std::uint64_t count : stateLast_) fit += count;
    int first = 1;
    for (int column = 1; column <= static_cast<int>(stateLast_.size()); ++column) {
        const std::uint64_t fitNext = fit - stateLast_[static_cast<std::size_t>(column - 1)];
        // The fit changes only past a column that holds states, so runs end there. With 4 lines at
        // column 4 and 6 at column 10, settings 1 to 4 fit 10 lines and 5 to 10 fit 6. Asked for
        // 6, the wider run 5 to 10 wins; asked for 7, 1 to 4. Equal widths keep the earlier run.
        if (fitNext != fit) {
            const bool wider = widest.last == 0 || column - first > widest.last - widest.first;
            if (fit >= std::max<std::uint64_t>(lines, 1) && wider) widest = {first, column};
            first = column + 1;
        }
        fit = fitNext;
    }
    return widest;
}
