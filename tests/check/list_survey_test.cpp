#include "check/list_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/temp_dir.h"
#include "records/door_config.h"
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

}  // namespace
