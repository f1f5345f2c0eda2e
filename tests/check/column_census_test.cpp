#include "check/column_census.h"

#include <gtest/gtest.h>

#include <cctype>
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

// Past the surveyed lines the followed columns are counted to the last line, whatever its length:
// a line that ends inside a code, or before the column, does not fit it.
TEST(ColumnCensus, FollowedCountsHoldForLinesOfEveryLength) {
    const std::string full = "201-555-0100  Board name here          Town          NJ  V34";
    auto areaFits = [](const std::string& line, int column) {
        const auto i = static_cast<std::size_t>(column - 1);
        return i + 2 < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) &&
               std::isdigit(static_cast<unsigned char>(line[i + 1])) && std::isdigit(static_cast<unsigned char>(line[i + 2]));
    };
    auto stateFits = [](const std::string& line, int column) {
        const auto i = static_cast<std::size_t>(column - 1);
        return i >= 1 && i + 1 < line.size() && line[i - 1] == ' ' && std::isupper(static_cast<unsigned char>(line[i])) &&
               std::isupper(static_cast<unsigned char>(line[i + 1]));
    };
    // The configured columns a column off, so that the others are followed too.
    const int areaColumns[] = {1, 2, 5, 9, 10};
    const int stateColumns[] = {54, 55};
    ColumnCensus census(2, 55);
    std::uint64_t area[5] = {};
    std::uint64_t state[2] = {};
    const std::uint64_t lines = 2 * ColumnCensus::surveyedLines;
    for (std::uint64_t n = 0; n < lines; ++n) {
        // Most lines whole; after the survey every length from 0 to the whole line.
        const std::string line =
            n < ColumnCensus::surveyedLines ? full : full.substr(0, static_cast<std::size_t>(n % (full.size() + 1)));
        census.countLine(line);
        for (int k = 0; k < 5; ++k) area[k] += areaFits(line, areaColumns[k]);
        for (int k = 0; k < 2; ++k) state[k] += stateFits(line, stateColumns[k]);
    }
    census.finish();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(census.areaLinesAt(areaColumns[k]), area[k]) << "area column " << areaColumns[k];
    for (int k = 0; k < 2; ++k) EXPECT_EQ(census.stateLinesAt(stateColumns[k]), state[k]) << "state column " << stateColumns[k];
}

// A configured column that most of the first lines fit is counted alone after them: a list laid
// out as configured costs no more than before, and no other column is reported.
TEST(ColumnCensus, ACorrectColumnIsFollowedAlone) {
    ColumnCensus census(1, 30);
    const std::uint64_t lines = 2 * ColumnCensus::surveyedLines;
    for (std::uint64_t n = 0; n < lines; ++n) census.countLine("415-555-0100  Board          CA  V34");
    census.finish();
    EXPECT_TRUE(census.areaOthersDropped());
    EXPECT_TRUE(census.stateOthersDropped());
    EXPECT_EQ(census.areaLinesAt(1), lines);
    EXPECT_EQ(census.areaColumnsFitting(1), (std::vector<int>{1}));
    EXPECT_EQ(census.stateLinesAt(30), lines);
}

// The four-byte tests that most lines of a long list get say what the byte tests say, for every
// three bytes and whatever the fourth.
TEST(ColumnCensus, WordTestsAgreeWithTheByteTests) {
    for (std::uint32_t x = 0; x < (1u << 24); ++x) {
        const auto b = [x](unsigned k) { return static_cast<unsigned char>(x >> (8 * k)); };
        auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
        auto capital = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
        const bool digits = digit(b(0)) && digit(b(1)) && digit(b(2));
        const bool state = b(0) == ' ' && capital(b(1)) && capital(b(2));
        for (const std::uint32_t fourth : {0x00000000u, 0xFF000000u}) {
            ASSERT_EQ(codeBytes::threeDigits(x | fourth), digits) << std::hex << x;
            ASSERT_EQ(codeBytes::blankAndTwoCapitals(x | fourth), state) << std::hex << x;
        }
    }
}

}  // namespace
