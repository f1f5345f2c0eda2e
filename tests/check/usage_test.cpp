// The command line of zandroft-check: the node directory, --help, --version, usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "fakes/temp_dir.h"

namespace {

struct UsageRow {
    std::vector<std::string> args;
    int status;
    const char* out;  // held by standard output
    const char* err;  // held by standard error
};

TEST(CheckUsage, AnswersHelpAndVersionAndRefusesWhatItCannotUse) {
    const std::vector<UsageRow> rows = {
        {{"--help"}, 0, "Usage: zandroft-check [NODEDIR]", ""},
        {{"-h"}, 0, "Usage: zandroft-check [NODEDIR]", ""},
        {{"--version"}, 0, "zandroft-check 4.02", ""},
        {{"-x"}, 2, "", "unknown option -x"},
        {{"/", "/"}, 2, "", "one node directory at most"},
        {{"/no/such/node"}, 2, "", "cannot enter /no/such/node"},
    };
    for (const UsageRow& row : rows) {
        const CheckRun run = runCheck(row.args, {});
        const std::string args = row.args.front();
        EXPECT_EQ(run.status, row.status) << args;
        EXPECT_NE(run.out.find(row.out), std::string::npos) << args << ": " << run.out;
        EXPECT_NE(run.err.find(row.err), std::string::npos) << args << ": " << run.err;
        if (row.status == 2) {
            EXPECT_TRUE(run.out.empty()) << args << ": " << run.out;
        }
    }
}

// A node given as an argument is the node the findings name; a pipe gets no colour sequences.
TEST(CheckUsage, NamesTheNodeItWasGivenWithoutColourIntoAPipe) {
    TempDir node;
    const std::string where = std::filesystem::canonical(node.path("")).string();
    const CheckRun run = runCheck({"--", node.path("")}, {"TERM=xterm"});
    EXPECT_EQ(run.status, 1);  // nothing is there: no configuration, no drop file
    const std::vector<Finding> findings = findingsIn(run.out);
    ASSERT_EQ(findings.size(), 2u) << run.out;
    EXPECT_NE(findings[0].text.find("configuration missing: " + where + "/ZANDROFT.CFG: no file of that name in " +
                                    where + " (ZANDROFT_CFG, unset, can name one elsewhere)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(findings[1].text.find("drop file missing: neither DOOR.SYS nor CALLINFO.BBS is in " + where + "."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("current directory"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Verdict: 1 problem, 1 note."), std::string::npos) << run.out;
}

// Colour only on a terminal whose type shows it, and only while NO_COLOR holds no value.
TEST(CheckUsage, ColoursOnlyATerminalThatShowsItWithoutNoColor) {
    const struct {
        std::vector<std::string> environment;
        bool coloured;
    } cases[] = {
        {{"TERM=xterm"}, true},
        {{"TERM=xterm", "NO_COLOR="}, true},
        {{"TERM=xterm", "NO_COLOR=1"}, false},
        {{"TERM=dumb"}, false},
        {{}, false},
    };
    TempDir node;
    for (const auto& c : cases) {
        const CheckRun run = runCheckOnTerminal({node.path("")}, c.environment);
        const std::string label = c.environment.empty() ? "(no TERM)" : c.environment.back();
        EXPECT_EQ(run.status, 1) << label;
        EXPECT_NE(run.out.find("PROBLEM"), std::string::npos) << label << ": " << run.out;
        if (c.coloured) {
            EXPECT_NE(run.out.find("\x1b[1;31mPROBLEM\x1b[0m"), std::string::npos) << label << ": " << run.out;
        } else {
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << label << ": " << run.out;
        }
    }
}

// Code page 437 glyphs go out in UTF-8 only under a UTF-8 locale; elsewhere the report is ASCII.
TEST(CheckUsage, WritesPlainAsciiWhereTheLocaleIsNotUtf8) {
    TempDir node;
    node.write("ZANDROFT.CFG", "BBSNAME=\xC4\xC4 Board\r\n");
    const CheckRun ascii = runCheck({node.path("")}, {"LANG=C"});
    EXPECT_NE(ascii.out.find("?? Board"), std::string::npos) << ascii.out;
    EXPECT_TRUE(std::all_of(ascii.out.begin(), ascii.out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << ascii.out;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    std::setlocale(LC_CTYPE, "C");
    const CheckRun utf8 = runCheck({node.path("")}, {"LANG=C.UTF-8"});
    EXPECT_NE(utf8.out.find("\u2500\u2500 Board"), std::string::npos) << utf8.out;
}

}  // namespace
