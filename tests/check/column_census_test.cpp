#include "check/column_census.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/seeded_random.h"

namespace {

// A line with `text` standing from `column` on, dots before it.
std::string at(int column, const std::string& text) { return std::string(static_cast<std::size_t>(column - 1), '.') + text; }

// The door's own tests, written out plainly: the three characters at the area column are
// digits; a blank and two capitals stand in the line from column c - 1 on, c at least 2.
bool areaFits(const std::string& line, int column) {
    const auto i = static_cast<std::size_t>(column - 1);
    if (i + 3 > line.size()) return false;
    return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(i), line.begin() + static_cast<std::ptrdiff_t>(i + 3),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool stateFits(const std::string& line, int column) {
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (std::size_t i = static_cast<std::size_t>(std::max(column, 2) - 2); i + 2 < line.size(); ++i)
        if (line[i] == ' ' && capital(line[i + 1]) && capital(line[i + 2])) return true;
    return false;
}

TEST(ColumnCensus, CountsEachLineAtTheColumnsTheSearchesWouldFindItBy) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<int> areaColumns;  // every column with three digits
        int lastStateColumn;           // the rightmost setting the line fits, 0: none
    };
    const std::vector<Case> cases = {
        {"a code at the start", "201 xx", {1}, 0},
        {"a telephone number", "201-555-0100", {1, 5, 9, 10}, 0},
        {"a code that the line's end cuts", at(10, "21"), {}, 0},
        {"a state after its blank", at(29, " NJ"), {}, 30},
        {"a state needs its blank", at(10, ".NJ"), {}, 0},
        {"a lower-case state is none", at(5, " nj"), {}, 0},
        {"a state at the line's start has no blank", "NJ 201", {4}, 0},
        {"the last of two states counts", at(10, " CA city, NY"), {}, 20},
        {"a word of capitals: the two after its blank", at(30, " USR"), {}, 31},
        {"far out in a long line", at(1000, " TX 512"), {1004}, 1001},
    };
    for (const Case& c : cases) {
        ColumnCensus census;
        census.countLine(c.line);
        EXPECT_EQ(census.areaColumnsFitting(1), c.areaColumns) << c.what;
        EXPECT_EQ(census.widestStateSettings(1).last, c.lastStateColumn) << c.what;
        for (int column = 1; column <= static_cast<int>(c.line.size()) + 2; ++column) {
            EXPECT_EQ(census.areaLinesAt(column), areaFits(c.line, column) ? 1u : 0u) << c.what << ", area " << column;
            EXPECT_EQ(census.stateLinesFrom(column), stateFits(c.line, column) ? 1u : 0u) << c.what << ", state " << column;
        }
    }
}

// Lines of every length and mix, against the plain tests of each setting, line by line.
TEST(ColumnCensus, AgreesWithTheSearchesRulesOnManyLines) {
    SeededRandom random(88172645463325252ULL);
    static constexpr std::string_view bytes = "  059AMZaz-@[/:";
    constexpr int columns = 50;
    ColumnCensus census;
    std::vector<std::uint64_t> area(columns + 1), state(columns + 1);
    for (int n = 0; n < 5000; ++n) {
        const std::string line = random.text(random.below(columns + 4), bytes);
        census.countLine(line);
        for (int column = 1; column <= columns; ++column) {
            area[column] += areaFits(line, column);
            state[column] += stateFits(line, column);
        }
    }
    for (int column = 1; column <= columns; ++column) {
        EXPECT_EQ(census.areaLinesAt(column), area[column]) << "area " << column;
        EXPECT_EQ(census.stateLinesFrom(column), state[column]) << "state " << column;
    }
}

// What a setting that most lines fit is chosen from: every area column that fits enough lines,
// and the widest stretch of state settings that fit the same lines.
TEST(ColumnCensus, NamesTheSettingsThatEnoughLinesFit) {
    auto board = [](const std::string& number, const std::string& rest) {
        std::string line = number + "  Board";
        line.resize(38, ' ');
        return line + rest;
    };
    ColumnCensus census;
    for (const std::string& line : {std::string("415-555-0100  A BBS"), board("415-555-0101", " CA  USR"),
                                    board("415-555-0102", " CA"), board("   -555-0103", " CA")})
        census.countLine(line);
    EXPECT_EQ(census.areaColumnsFitting(4), (std::vector<int>{5, 9, 10}));
    EXPECT_EQ(census.areaColumnsFitting(3), (std::vector<int>{1, 5, 9, 10}));
    // Settings 1 to 17 fit every line, the first by its BBS; 18 to 40 the states alone, and
    // 41 to 44 only the USR.
    const std::uint64_t fit[][2] = {{17, 4}, {18, 3}, {40, 3}, {41, 1}, {44, 1}, {45, 0}};
    for (const auto& [column, lines] : fit) EXPECT_EQ(census.stateLinesFrom(static_cast<int>(column)), lines) << column;
    struct Case {
        std::uint64_t lines;
        int first, last;
    };
    for (const Case c : {Case{4, 1, 17}, Case{3, 18, 40}, Case{1, 18, 40}, Case{5, 0, 0}}) {
        const ColumnCensus::StateSettings settings = census.widestStateSettings(c.lines);
        EXPECT_EQ(settings.first, c.first) << c.lines << " lines";
        EXPECT_EQ(settings.last, c.last) << c.lines << " lines";
    }
}

// A setting is a 16-bit number: a state further out than the last column it can name still
// fits that setting.
TEST(ColumnCensus, AStateBeyondTheLastSettingFitsIt) {
    ColumnCensus census;
    census.countLine(at(40000, " TX"));
    EXPECT_EQ(census.stateLinesFrom(32767), 1u);
    EXPECT_EQ(census.widestStateSettings(1).last, 32767);
}

}  // namespace
