// A whole local session on the sysop's terminal, driven through tmux.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>

#include "dialogue.h"
#include "node_fixture.h"
#include "tmux_session.h"

namespace {

// Fifty boards share area code 212 and the word Board, enough to run over several pages. The
// single 415 line is the one match for "bay modem", and no line carries TX, which gives the search
// without a match.
std::string boardList() {
    std::string list = "BOARD LIST FOR TESTS\r\npreamble line\r\n---\r\n";
    for (int i = 1; i <= 50; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "212-555-%04d  Board %02d           NY  V.34\r\n", i, i);
        list += line;
    }
    list += "415-555-0100  Bay Modem Works     CA  V.32\r\n";
    return list;
}

// DOOR.SYS for a local caller with a page length of 20: the menus fit a page, a search does not.
std::string localDoorSys() {
    return crlf({"COM0:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "",
                 "30", "1", "", "3600", "60", "GR", "20"});
}

class LocalSession : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so without tmux no session is
        // started.
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        // The configuration names its files in DOS capitals while the node holds them in lower
        // case, so the searches also show that the door finds them regardless of case. GONE.TXT is
        // deliberately not written: choosing list 2 must give the message about an unavailable
        // file.
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\LISTS\\", "LISTNAME=Boards",
                                         "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---",
                                         "AREACOLUMN=1", "STATECOLUMN=34", "LISTNAME=Missing",
                                         "LISTFILE=GONE.TXT"}));
        node.write("door.sys", localDoorSys());
        node.write("lists/boards.txt", boardList());
    }
    std::vector<std::string> environment() const { return {"ZANDROFT_DRIVE_C=" + node.path, "TERM=screen"}; }
    NodeFixture node;
};

TEST_F(LocalSession, MenusSearchesPagingAndLeaving) {
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    std::string screen = tty.capture();
    // The text up to the first line end is the top row, which has to be blank.
    EXPECT_EQ(screen.substr(0, screen.find('\n')), "") << "the shell's output is cleared away\n" << screen;
    EXPECT_EQ(screen.find("\n60\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << screen;
    EXPECT_NE(screen.find("LOCAL MODE entered at "), std::string::npos) << screen;
    EXPECT_NE(screen.find("ANNE TESTER authorized until "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Security:  30"), std::string::npos) << screen;

    // Area code: two pages answered C and N, then the end message.
    ASSERT_TRUE(plays(tty, {{"1\r", "[A]  - Search by Area Code."},
                            {"a", "AREA CODE to search for: "},
                            {"212\r", " [C]ontinue, [S]top, [N]onstop: "}}));
    // The header, its blank line and boards 1 to 19 make 21 rows. Another 21 boards end at number
    // 40, the line awaited after the c below.
    EXPECT_NE(tty.capture().find("Board 19"), std::string::npos) << tty.capture();
    EXPECT_EQ(tty.capture().find("Board 20"), std::string::npos) << tty.capture();
    ASSERT_TRUE(plays(tty, {{"c", "Board 40"}, {"n", "  End of search - [SPACE BAR] for menu"}}));
    EXPECT_NE(tty.capture().find("Board 50"), std::string::npos);

    // State without a match.
    ASSERT_TRUE(plays(tty, {{" ", "[S]  - Search by State."},
                            {"s", "STATE NAME to search for: "},
                            {"tx\r", "  No matches found - [SPACE BAR] for menu"}}));

    // Key word, stopped at the paging prompt... nonstop stays on for the rest of the run, so
    // the stop is shown by a state search with a match instead.
    ASSERT_TRUE(plays(tty, {{" ", "[K]  - Search by Key word."},
                            {"k", "Key Word to search for: "},
                            {"bay modem\r", "  End of search - [SPACE BAR] for menu"}}));
    EXPECT_NE(tty.capture().find("415-555-0100  Bay Modem Works"), std::string::npos);

    // M back to the list menu; the missing list; 0 to leave.
    ASSERT_TRUE(plays(tty, {{" ", "[M]  - Zandroft MAIN MENU"},
                            {"m", "[ 2] - Missing"},
                            {"2\r", "Sorry ... that file is unavailable - please tell the SYSOP."},
                            {"", "[ 0] - Return to Test Board"},
                            {"0\r", ""}}));
    // The exit has to come first: the last screen and the terminal modes left behind are only
    // final once the door is gone.
    EXPECT_EQ(tty.waitForExit(), 0);
    EXPECT_NE(tty.capture().find("  Returning to main menu."), std::string::npos) << tty.capture();
    EXPECT_NE(tty.capture().find("LOCAL MODE entered at "), std::string::npos) << "status rows stay in view";
    EXPECT_EQ(tty.modesAfter(), tty.modesBefore());
}

// Needs a session of its own, because the nonstop answer in the test above would keep this prompt
// from appearing.
TEST_F(LocalSession, PagingPromptAnsweredStopEndsTheSearch) {
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    ASSERT_TRUE(plays(tty, {{"1\r", "[K]  - Search by Key word."},
                            {"k", "Key Word to search for: "},
                            {"board\r", " [C]ontinue, [S]top, [N]onstop: "},
                            {"s", "  End of search - [SPACE BAR] for menu"}}));
    EXPECT_NE(tty.capture().find("Board 19"), std::string::npos) << tty.capture();
    EXPECT_EQ(tty.capture().find("Board 20"), std::string::npos) << "no line after the stop";
    // The empty answer to the list menu leads back to the BBS.
    ASSERT_TRUE(plays(tty, {{" ", "[M]  - Zandroft MAIN MENU"}, {"m", " Your choice: "}, {"\r", ""}}));
    EXPECT_EQ(tty.waitForExit(), 0);
    EXPECT_EQ(tty.modesAfter(), tty.modesBefore());
}

// By default each of these signals would kill the process. A status of 0, the farewell text and
// unchanged modes together show that the door caught it and left by its normal way out. Every
// signal gets a fresh session on the same node.
TEST_F(LocalSession, SignalsEndTheSessionInOrder) {
    for (int signo : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
        TmuxSession tty(node.path, environment());
        // Waiting for the prompt makes sure that the door is up and in charge of the terminal; a
        // signal sent sooner could arrive before there is anything to restore.
        ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
        tty.signal(signo);
        EXPECT_EQ(tty.waitForExit(), 0) << "signal " << signo;
        EXPECT_NE(tty.capture().find("  Returning to main menu."), std::string::npos) << tty.capture();
        EXPECT_EQ(tty.modesAfter(), tty.modesBefore()) << "signal " << signo;
    }
}

// One case: the file taken off the node before the start, and the text the door must then show.
struct StartupFailure {
    const char* removed;
    const char* message;
};

// GoogleTest finds this overload by the argument's type and uses it in its reports, where it would
// otherwise print the struct's raw bytes.
void PrintTo(const StartupFailure& failure, std::ostream* os) { *os << "without " << failure.removed; }

std::string startupFailureName(const ::testing::TestParamInfo<StartupFailure>& param) {
    // The index follows the order of the values in the instantiation below, so the two must change
    // together. File names will not do, as a test name may not contain a dot. A third value would
    // repeat NoDropFile, and GoogleTest refuses duplicate names.
    return param.index == 0 ? "NoConfiguration" : "NoDropFile";
}

// LocalSession already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StartupFailures : public LocalSession, public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(StartupFailures, ReportAndLeaveWithZero) {
    // SetUp has written the complete node by now, so exactly one file is absent when the door
    // starts.
    node.remove(GetParam().removed);
    TmuxSession tty(node.path, environment());
    // No prompt is awaited and no key sent: the door has to report the problem and leave by
    // itself.
    EXPECT_EQ(tty.waitForExit(), 0);
    std::string screen = tty.capture();
    EXPECT_NE(screen.find(GetParam().message), std::string::npos) << screen;
    EXPECT_NE(screen.find("  Returning to main menu."), std::string::npos) << screen;
    EXPECT_EQ(tty.modesAfter(), tty.modesBefore());
}

// The first string must be spelled as SetUp wrote the file, hence the lower-case door.sys, while
// the message names it in capitals.
INSTANTIATE_TEST_SUITE_P(E2e, StartupFailures,
                         ::testing::Values(StartupFailure{"ZANDROFT.CFG", " Unable to locate configuration file."},
                                           StartupFailure{"door.sys", " Unable to locate DOOR.SYS file."}),
                         startupFailureName);

}  // namespace
