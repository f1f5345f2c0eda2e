#include "check/list_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/seeded_random.h"
#include "fakes/temp_dir.h"
#include "records/door_config.h"
#include "search/start_mark.h"
#include "text/text_file.h"

namespace {

struct SurveyCase {
    const char* what;
    std::string bytes;
    int headerLines;
    const char* startMark;
    std::uint64_t lines, firstMarkLine, preambleEnd, dataLines;
    std::uint64_t crLf = 0, cr = 0, lf = 0;
};

// The same answers whether the reader's blocks are large or cut lines, line ends and the mark
// in pieces.
TEST(SurveyList, DividesTheListAsTheSearchDoes) {
    const std::vector<SurveyCase> cases = {
        {"a plain list", "Title\r\nLegend\r\n-----\r\n201 a\r\n\r\n202 b\r\n", 1, "-----", 6, 3, 3, 2, 6, 0, 0},
        {"Linux line ends, no last line end", "T\n--\n201\n202", 1, "--", 4, 2, 2, 2, 0, 0, 3},
        {"mark in the header and again later", "-- T\nx\n--\n201\n", 1, "--", 4, 1, 3, 1},
        {"mark only in the header", "-- T\n201\n", 1, "--", 2, 1, 0, 0},
        {"no mark: the first non-empty line after the header", "T\n\n\nfirst\n201\n", 1, "", 5, 4, 4, 1},
        {"mark never found", "T\n201\n202\n", 0, "==", 3, 0, 0, 0},
        {"nothing after the mark", "T\n==\n\n\n", 1, "==", 4, 2, 2, 0},
        {"NULs, the last line unended", std::string("T\r\n==\r\n2\0" "01\r\n202\r", 16), 1, "==", 4, 2, 2, 2, 3, 0, 0},
        {"every kind, mixed", "T\r\n==\r201\n202\r\n\r", 1, "==", 5, 2, 2, 2, 2, 2, 1},
    };
    for (const SurveyCase& c : cases) {
        for (const std::size_t block : {std::size_t{5}, TextFile::defaultBlockSize}) {
            TempDir dir;
            TextFile file(dir.write("L.LST", c.bytes), nullptr, block);
            const ListEntry entry{"List", "L.LST", static_cast<std::int16_t>(c.headerLines), c.startMark, 1, 0};
            const ListSurvey survey = surveyList(file, entry);
            const std::string what = std::string(c.what) + ", block " + std::to_string(block);
            EXPECT_EQ(survey.lines, c.lines) << what;
            EXPECT_EQ(survey.firstMarkLine, c.firstMarkLine) << what;
            EXPECT_EQ(survey.preambleEnd, c.preambleEnd) << what;
            EXPECT_EQ(survey.dataLines, c.dataLines) << what;
            if (c.crLf + c.cr + c.lf > 0) {
                EXPECT_EQ(survey.lineEnds.crLf, c.crLf) << what;
                EXPECT_EQ(survey.lineEnds.cr, c.cr) << what;
                EXPECT_EQ(survey.lineEnds.lf, c.lf) << what;
            }
        }
    }
}

// A long list with every shape a line can take: all three line ends, empty lines, lines that
// end before a column or inside a code, NULs, a line many blocks long, and a character 26 with
// text after it.
std::string longList(std::size_t blanksBeforeEof = 0, bool nuls = true) {
    const std::string board = "201-555-0100  Board name here          Town          NJ  V34";
    std::string list = "Title\r\nLegend\r\n-----\r\n";
    SeededRandom random(88172645463325252ULL);
    static const char* const ends[] = {"\r\n", "\r", "\n"};
    for (int n = 0; n < 12000; ++n) {
        std::string line = board;
        switch (random.below(16)) {
            case 0:
            case 6: line.clear(); break;
            case 1: line.resize(random.below(board.size())); break;  // ends before a column, or inside a code
            case 2:
                if (nuls) line.insert(random.below(line.size()), std::string(1 + random.below(3), '\0'));
                break;
            case 3: line[random.below(line.size())] = static_cast<char>('A' + random.below(26)); break;
            case 4: line[random.below(line.size())] = static_cast<char>('0' + random.below(10)); break;
            case 5: line.replace(0, 3, "2O1"); break;
            default: break;
        }
        if (n == 7000) line = board + std::string(200000, 'x');
        list += line;
        list += ends[random.below(3)];
    }
    return list + "201-555-0199  after the end" + std::string(blanksBeforeEof, ' ') + "\x1a" + board + "\r\n" + board +
           "\r\n";
}

// What the survey should find, taken line by line with the door's reader and the plain rules of
// the columns.
struct LineByLine {
    std::uint64_t lines = 0, dataLines = 0;
    std::vector<std::uint64_t> area, state;  // index: column - 1
};

LineByLine readLineByLine(const std::string& path, const ListEntry& entry) {
    LineByLine found;
    found.area.assign(80, 0);
    found.state.assign(80, 0);
    TextFile file(path);
    const StartMark mark(entry.startMark);
    bool data = false;
    std::string line;
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++found.lines;
        if (found.lines <= static_cast<std::uint64_t>(entry.headerLines)) continue;
        if (!data) {
            data = mark.findIn(line) != std::string::npos;
            continue;
        }
        if (line.empty()) continue;
        ++found.dataLines;
        auto digit = [&line](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
        auto capital = [&line](std::size_t i) { return line[i] >= 'A' && line[i] <= 'Z'; };
        // The area code at its column; the state anywhere from the column before its own on.
        for (std::size_t i = 0; i < 80; ++i) {
            if (i + 2 < line.size() && digit(i) && digit(i + 1) && digit(i + 2)) ++found.area[i];
            bool state = false;
            for (std::size_t j = std::max<std::size_t>(i, 1) - 1; j + 2 < line.size() && !state; ++j)
                state = line[j] == ' ' && capital(j + 1) && capital(j + 2);
            found.state[i] += state;
        }
    }
    return found;
}

// Every column, whatever the blocks cut: a CR at the end of one and its LF at the start of the
// next, a NUL or a 26 in a block, a line longer than many.
TEST(SurveyList, CountsEveryLineOfALongListAsTheReaderReadsIt) {
    TempDir dir;
    const std::string path = dir.write("L.LST", longList());
    const ListEntry entry{"List", "L.LST", 1, "-----", 1, 54};
    const LineByLine expected = readLineByLine(path, entry);
    for (const std::size_t block : {std::size_t{61}, std::size_t{4099}, TextFile::defaultBlockSize}) {
        TextFile file(path, nullptr, block);
        const ListSurvey survey = surveyList(file, entry);
        const std::string what = "block " + std::to_string(block);
        EXPECT_EQ(survey.lines, expected.lines) << what;
        EXPECT_EQ(survey.dataLines, expected.dataLines) << what;
        for (int column = 1; column <= 80; ++column) {
            const auto i = static_cast<std::size_t>(column - 1);
            EXPECT_EQ(survey.columns.areaLinesAt(column), expected.area[i]) << what << ", area " << column;
            EXPECT_EQ(survey.columns.stateLinesFrom(column), expected.state[i]) << what << ", state " << column;
        }
    }
}

// The character 26 of the list at every place within 64 bytes, no NUL before it.
TEST(SurveyList, CountsTheLongListAsTheReaderWhereverItsEndFalls) {
    TempDir dir;
    const ListEntry entry{"List", "L.LST", 1, "-----", 1, 54};
    for (std::size_t shift = 0; shift < 64; ++shift) {
        const std::string path = dir.write("L.LST", longList(shift, false));
        const LineByLine expected = readLineByLine(path, entry);
        TextFile lineByLine(path);
        lineByLine.countLineEnds();
        for (std::string line; !lineByLine.atEnd();) lineByLine.readTextLine(line);
        TextFile file(path);
        const ListSurvey survey = surveyList(file, entry);
        EXPECT_EQ(survey.lines, expected.lines) << "shifted by " << shift;
        EXPECT_EQ(survey.lineEnds.crLf, lineByLine.lineEnds().crLf) << "shifted by " << shift;
        EXPECT_EQ(survey.lineEnds.cr, lineByLine.lineEnds().cr) << "shifted by " << shift;
        EXPECT_EQ(survey.lineEnds.lf, lineByLine.lineEnds().lf) << "shifted by " << shift;
        EXPECT_EQ(survey.dataLines, expected.dataLines) << "shifted by " << shift;
        EXPECT_EQ(survey.columns.areaLinesAt(1), expected.area[0]) << "shifted by " << shift;
        EXPECT_EQ(survey.columns.stateLinesFrom(54), expected.state[53]) << "shifted by " << shift;
    }
}

// The line ends of the same list, counted as the reader counts them line by line.
TEST(SurveyList, CountsTheLineEndsOfALongListAsTheReaderDoes) {
    TempDir dir;
    const std::string path = dir.write("L.LST", longList());
    TextFile lineByLine(path);
    lineByLine.countLineEnds();
    for (std::string line; !lineByLine.atEnd();) lineByLine.readTextLine(line);
    const ListEntry entry{"List", "L.LST", 1, "-----", 1, 54};
    for (const std::size_t block : {std::size_t{61}, std::size_t{4099}, TextFile::defaultBlockSize}) {
        TextFile file(path, nullptr, block);
        const ListSurvey survey = surveyList(file, entry);
        EXPECT_EQ(survey.lineEnds.crLf, lineByLine.lineEnds().crLf) << "block " << block;
        EXPECT_EQ(survey.lineEnds.cr, lineByLine.lineEnds().cr) << "block " << block;
        EXPECT_EQ(survey.lineEnds.lf, lineByLine.lineEnds().lf) << "block " << block;
    }
}

}  // namespace
