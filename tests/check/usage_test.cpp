// The command line of zandroft-check: the node directory, --help, --version, usage errors.
#include <gtest/gtest.h>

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

// Without an argument the current directory is the node; a pipe gets no colour sequences.
TEST(CheckUsage, ReadsTheCurrentDirectoryWithoutColourIntoAPipe) {
    TempDir node;
    const CheckRun run = runCheck({"--", node.path("")}, {});
    EXPECT_EQ(run.status, 1);  // nothing is there: no configuration, no drop file
    EXPECT_NE(run.out.find("configuration missing"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("drop file missing"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Verdict: 2 problems, 0 notes."), std::string::npos) << run.out;
}

// On a terminal the findings' tags are coloured, unless NO_COLOR is set.
TEST(CheckUsage, ColoursOnlyATerminalWithoutNoColor) {
    TempDir node;
    const CheckRun coloured = runCheckOnTerminal({node.path("")}, {});
    EXPECT_EQ(coloured.status, 1);
    EXPECT_NE(coloured.out.find("\x1b[1;31mPROBLEM\x1b[0m"), std::string::npos) << coloured.out;
    const CheckRun plain = runCheckOnTerminal({node.path("")}, {"NO_COLOR=1"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.out.find("PROBLEM"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << plain.out;
}

}  // namespace
