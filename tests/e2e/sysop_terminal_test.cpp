// The sysop's terminal: what the last screen keeps, what the status rows show, a terminal type
// that cannot draw, and a local session with no terminal to type on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"
#include "tmux_session.h"

namespace {

// Checks what the sysop sees by running the door inside tmux, capturing the screen and comparing
// single rows, counted from 1 as on the terminal. The shared fixture writes a local session's
// files, and tests replace them before the terminal starts where they need others. The rows are
// compared after the exit where the last screen matters, and while the list menu waits where the
// live status rows do. The final test uses no terminal and judges the door by its exit status, its
// log and the silence on the caller's line.
std::vector<std::string> rows(const std::string& screen) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < screen.size()) {
        const std::size_t end = screen.find('\n', start);
        // Without a further line break `end` is npos, and substr cuts the huge length down to what
        // is left. A break at the very end of the screen adds no empty row.
        out.push_back(screen.substr(start, end - start));
        // Needed for the loop to end: npos + 1 wraps to 0, and the scan would start over from the
        // top.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Rows count from 1. A row below the captured text comes back empty, so a comparison fails with
// the screen shown instead of reading out of range.
std::string row(const std::string& screen, int r) {
    const std::vector<std::string> all = rows(screen);
    return r <= static_cast<int>(all.size()) ? all[static_cast<std::size_t>(r - 1)] : std::string();
}

std::string localDoorSys(const std::string& fullName) {
    return crlf({"COM0:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", fullName, "TOWN", "", "", "", "30", "1",
                 "", "3600", "60", "GR", "20"});
}

class SysopTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip also leaves SetUp, and the test body does not run.
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT"}));
        node.write("DOOR.SYS", localDoorSys("ANNE TESTER"));
    }
    std::vector<std::string> environment() const { return {"TERM=screen", "LC_ALL=C.UTF-8"}; }
    NodeFixture node;
};

TEST_F(SysopTerminal, TheLastScreenKeepsItsRowsAfterAStartUpError) {
    node.write("ZANDROFT.CFG", crlf({"LISTNAME=Boards", "HEADERLINES=99999"}));
    TmuxSession tty(node.path, environment());
    EXPECT_EQ(tty.waitForExit(), 0);
    const std::string screen = tty.capture();
    EXPECT_EQ(row(screen, 1), "Error type: 6  has occurred.") << screen;
    EXPECT_EQ(row(screen, 3), "  Returning to main menu.") << screen;
    // The last text is on row 3, so a prompt on row 4 means that the door left the screen where it
    // was.
    EXPECT_EQ(tty.cursorRow(), 4) << "the prompt on the row after the last text, nothing scrolled";
}

TEST_F(SysopTerminal, AFullLastScreenScrollsOnceForThePrompt) {
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    tty.type("0");
    tty.press("Enter");
    EXPECT_EQ(tty.waitForExit(), 0);
    const std::string screen = tty.capture();
    // While the door runs, the status lines are on rows 24 and 25. Finding them on 23 and 24, with
    // the prompt on 25, shows a scroll of exactly one row.
    EXPECT_NE(row(screen, 23).find("LOCAL MODE entered at "), std::string::npos) << screen;
    EXPECT_NE(row(screen, 24).find("ANNE TESTER authorized until "), std::string::npos) << screen;
    EXPECT_EQ(tty.cursorRow(), 25);
}

TEST_F(SysopTerminal, ControlBytesInTheCallersDetailsShowAsGlyphsOnTheStatusRows) {
    // A bell, a form feed and an escape left in the name by the host.
    node.write("DOOR.SYS", localDoorSys("ANNE TESTER\a\f\x1b"));
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    const std::string screen = tty.capture();
    // The greeting uses the first name alone, so the control bytes at the end of the full name do
    // not appear in it.
    EXPECT_NE(screen.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << screen;
    EXPECT_NE(row(screen, 24).find("LOCAL MODE entered at "), std::string::npos) << screen;
    // The bell, form feed and escape show as a bullet, a female sign and a left arrow, their code
    // page 437 glyphs. Searching backwards from position 0 makes this a test of how the row
    // begins.
    EXPECT_EQ(row(screen, 25).rfind("    ANNE TESTER\u2022\u2640\u2190 authorized until ", 0), 0u) << screen;
    tty.type("0");
    tty.press("Enter");
    EXPECT_EQ(tty.waitForExit(), 0);
}

TEST_F(SysopTerminal, ATerminalTypeThatCannotDrawFallsBackToOneThatCan) {
    struct Case {
        std::string term;
        std::string why;
    };
    for (const Case& c : {Case{"unknownterm", "is unknown to the system"},
                          Case{"dumb", "cannot move the cursor (cup) or clear the screen (clear)"}}) {
        SCOPED_TRACE(c.term);
        // Both terminal types share one log path, so the first round's lines must not be there to
        // satisfy the second.
        std::filesystem::remove(node.path + "/door.log");
        TmuxSession tty(node.path, {"TERM=" + c.term, "LC_ALL=C.UTF-8", "ZANDROFT_LOG=" + node.path + "/door.log"});
        ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
        EXPECT_NE(tty.capture().find(" Welcome, ANNE, to Zandroft"), std::string::npos) << tty.capture();
        tty.type("0");
        tty.press("Enter");
        EXPECT_EQ(tty.waitForExit(), 0);
        // The fallback must also give the terminal back with the modes it had before the door ran.
        EXPECT_EQ(tty.modesAfter(), tty.modesBefore());
        const std::string log = readWholeFile(node.path + "/door.log");
        EXPECT_NE(log.find("terminal type " + c.term + " (TERM) " + c.why + ": the local screen uses ansi"),
                  std::string::npos)
            << log;
    }
}

// No terminal at all: standard input and output are /dev/null, or the caller's line while the
// session runs local (WCPORTID forgotten). Either way no key can come.
TEST(LocalSessionWithoutKeyboard, EndsAtOnceWithStatusZero) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT"}));
    node.write("DOOR.SYS", localDoorSys("ANNE TESTER"));
    const std::string logSetting = "ZANDROFT_LOG=" + node.path + "/door.log";
    DoorProcess noTerminal(node.path, {logSetting});
    EXPECT_EQ(noTerminal.waitForExit(5), 0);
    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find("way out: a local session with no keyboard ends at once: standard input is not a terminal"),
              std::string::npos)
        << log;
    // The next log must hold the second door's lines only.
    node.remove("door.log");

    // The drop file names COM1, but WCPORTID is left out of the environment below, so the session
    // runs local although the caller's line is on standard input and output.
    node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER"}));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    DoorProcess forgotten(node.path, {"ZANDROFT_COM1=stdio", logSetting}, pair[1]);
    close(pair[1]);
    EXPECT_EQ(forgotten.waitForExit(5), 0);
    const std::string stdioLog = readWholeFile(node.path + "/door.log");
    EXPECT_NE(stdioLog.find("no keyboard ends at once: standard input and output are the caller's line"),
              std::string::npos)
        << stdioLog;
    EXPECT_NE(stdioLog.find("needs WCPORTID"), std::string::npos) << stdioLog;
    // Reading after the exit is enough, because bytes the door had sent would still be waiting in
    // the socket.
    CallerEnd caller(pair[0]);
    caller.drain(0.2);
    EXPECT_EQ(caller.received, "") << "a local session sends the caller nothing: " << visible(caller.received);
    close(pair[0]);
}

}  // namespace
