#include "check/column_census.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A line with `text` standing from `column` on, blanks before it.
std::string at(int column, const std::string& text) { return std::string(static_cast<std::size_t>(column - 1), '.') + text; }

TEST(ColumnCensus, FindsCodesAtEveryColumnAcrossWordEdges) {
    struct Case {
        const char* what;
        std::string line;
        int areaColumn;  // where three digits start, 0: none
        int stateColumn;  // where the two capitals start, 0: none
    };
    const std::vector<Case> cases = {
        {"at the start", "201 xx", 1, 0},
        {"digits across the first word's end", at(63, "212"), 63, 0},
        {"digits just past it", at(65, "212"), 65, 0},
        {"a blank in the first word, capitals in the next", at(64, " NJ"), 0, 65},
        {"both capitals across the word's end", at(63, " NY"), 0, 64},
        {"a state needs its blank", at(10, ".NJ"), 0, 0},
        {"two digits are no code", at(30, "21 x"), 0, 0},
        {"far out in a long line", at(1000, " TX 512"), 1004, 1001},
        {"a lower-case state is none", at(5, " nj"), 0, 0},
    };
    for (const Case& c : cases) {
        ColumnCensus census(0, 0);
        census.countLine(c.line);
        census.finish();
        EXPECT_EQ(census.bestAreaColumn(), c.areaColumn) << c.what;
        EXPECT_EQ(census.bestStateColumn(), c.stateColumn) << c.what;
        if (c.areaColumn > 0) {
            EXPECT_EQ(census.areaLinesAt(c.areaColumn), 1u) << c.what;
        }
        if (c.stateColumn > 0) {
            EXPECT_EQ(census.stateLinesAt(c.stateColumn), 1u) << c.what;
        }
    }
}

// Past the surveyed lines only the promising columns and the configured ones go on being
// counted, and those counts stay exact to the last line.
TEST(ColumnCensus, CountsTheConfiguredAndThePromisingColumnsOnEveryLine) {
    ColumnCensus census(3, 20);
    const std::uint64_t lines = 3 * ColumnCensus::surveyedLines + 5;
    std::uint64_t rare = 0;
    for (std::uint64_t n = 0; n < lines; ++n) {
        std::string line = "415-555-0100  Board          CA  V34";
        if (n % 97 == 0) {
            line.replace(2, 3, "999");  // column 3 fits now and then
            ++rare;
        }
        census.countLine(line);
    }
    census.finish();
    EXPECT_EQ(census.areaLinesAt(1), lines);
    EXPECT_EQ(census.bestAreaColumn(), 1);
    EXPECT_EQ(census.areaLinesAt(3), rare);
    // The exchange and the line number fit as well as the area code; each is named.
    EXPECT_EQ(census.areaColumnsFitting(lines), (std::vector<int>{1, 5, 9, 10}));
    EXPECT_EQ(census.areaColumnsFitting(rare), (std::vector<int>{1, 3, 5, 9, 10}));
    EXPECT_EQ(census.stateLinesAt(30), lines);
    EXPECT_EQ(census.bestStateColumn(), 30);
    EXPECT_EQ(census.stateLinesAt(20), 0u);
}

}  // namespace
