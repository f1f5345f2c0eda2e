#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// How many data lines each column setting fits, by the rules the door's searches use. Columns
// count from 1.
//
// An area code fits AREACOLUMN=c when three digits stand at column c. A state fits
// STATECOLUMN=c when a blank and two capital letters stand anywhere from column c - 1 on, as the
// state search looks for them (a setting below 2 looks at the whole line). Every line is counted,
// with one counter a column: the census costs a look at each byte of a line.
class ColumnCensus {
public:
    void countLine(std::string_view line);

    std::uint64_t areaLinesAt(int column) const;
    std::uint64_t stateLinesFrom(int column) const;
    // The settings that at least `lines` lines fit (one at least), from left to right.
    std::vector<int> areaColumnsFitting(std::uint64_t lines) const;
    // Neighbouring state settings that fit the very same lines: no line's last state stands
    // between them. 0 to 0: none.
    struct StateSettings {
        int first = 0;
        int last = 0;
    };
    // The widest such stretch of settings that at least `lines` lines fit (one at least), the
    // leftmost of equals. It lies where the states follow a field that holds none, so that its
    // rightmost setting finds the states and looks at the least of each line.
    StateSettings widestStateSettings(std::uint64_t lines) const;

private:
    // Index i: lines with three digits at column i + 1.
    std::vector<std::uint64_t> areaAt_;
    // Index i: lines whose last blank and two capitals have the capitals at column i + 1, the
    // rightmost setting the line fits.
    std::vector<std::uint64_t> stateLast_;
};
