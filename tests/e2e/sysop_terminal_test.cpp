// The sysop's terminal: what the last screen keeps, what the status rows show, a terminal type
// that cannot draw, and a local session with no terminal to type on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"
#include "tmux_session.h"

namespace {

// Blank rows in the middle are kept, so positions match the screen, while a newline at the very
// end adds no row: a, newline, newline, b, newline gives three rows, the second empty. When no
// newline is left, end is npos and substr takes the rest.
std::vector<std::string> rows(const std::string& screen) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < screen.size()) {
        const std::size_t end = screen.find('\n', start);
        out.push_back(screen.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// r counts from 1, as the screen's rows do, and must not be lower. A row past the end of the
// capture reads as empty, so a comparison fails with its message instead of reading out of bounds.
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
        // GTEST_SKIP returns from SetUp, and gtest then leaves out the test body, so no test goes
        // on to start a TmuxSession.
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT"}));
        node.write("DOOR.SYS", localDoorSys("ANNE TESTER"));
    }
    std::vector<std::string> environment() const { return {"TERM=screen", "LC_ALL=C.UTF-8"}; }
    NodeFixture node;
};

TEST_F(SysopTerminal, TheLastScreenKeepsItsRowsAfterAStartUpError) {
    // Overwrites the configuration from SetUp, which has to happen before the door starts. 99999
    // is above 32767, the highest value the setting takes, and gives error 6.
    node.write("ZANDROFT.CFG", crlf({"LISTNAME=Boards", "HEADERLINES=99999"}));
    TmuxSession tty(node.path, environment());
    EXPECT_EQ(tty.waitForExit(), 0);
    const std::string screen = tty.capture();
    EXPECT_EQ(row(screen, 1), "Error type: 6  has occurred.") << screen;
    EXPECT_EQ(row(screen, 3), "  Returning to main menu.") << screen;
    EXPECT_EQ(tty.cursorRow(), 4) << "the prompt on the row after the last text, nothing scrolled";
}

// A terminal too small for the screen is told once, in the log and below the last screen.
TEST_F(SysopTerminal, ATerminalSmallerThanTheScreenIsToldOnceAfterTheSession) {
    std::vector<std::string> env = environment();
    env.push_back("ZANDROFT_LOG=" + node.path + "/door.log");
    TmuxSession tty(node.path, env, 70, 20);
    // The list menu's question stands below the last row shown.
    ASSERT_TRUE(tty.waitFor(" Welcome, ANNE")) << tty.capture();
    // The pause has two uses: a misplaced notice gets time to show, and the menu's question, which
    // cannot be seen in 20 rows, is out before the answer is typed. A key sent earlier could be
    // dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(tty.capture().find("zandroft:"), std::string::npos) << "nothing in the middle of the screen";
    tty.type("0");
    tty.press("Enter");
    EXPECT_EQ(tty.waitForExit(), 0);
    const std::string notice = "the sysop's terminal is 70 x 20, smaller than the 80 x 25 of the local screen: only "
                               "its top left part is shown";
    std::string shown = tty.capture();
    std::erase(shown, '\n');  // the line wraps at 70 columns
    EXPECT_NE(shown.find("zandroft: " + notice), std::string::npos) << tty.capture();
    const std::string log = readWholeFile(node.path + "/door.log");
    const std::size_t at = log.find("] " + notice + "\n");
    EXPECT_NE(at, std::string::npos) << log;
    // The match began on the bracket: 2 steps reach the notice and its size the end of it, so this
    // search can find only a second copy.
    EXPECT_EQ(log.find(notice, at + 2 + notice.size()), std::string::npos) << "once";
}

// During the session the two status rows stand at 24 and 25, as the next test shows. A prompt
// below row 25 needs one scroll, which moves them to 23 and 24 and leaves the cursor on 25; a
// second scroll would put them at 22 and 23.
TEST_F(SysopTerminal, AFullLastScreenScrollsOnceForThePrompt) {
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    tty.type("0");
    tty.press("Enter");
    EXPECT_EQ(tty.waitForExit(), 0);
    const std::string screen = tty.capture();
    EXPECT_NE(row(screen, 23).find("LOCAL MODE entered at "), std::string::npos) << screen;
    EXPECT_NE(row(screen, 24).find("ANNE TESTER authorized until "), std::string::npos) << screen;
    EXPECT_EQ(tty.cursorRow(), 25);
}

// Sent raw, these bytes would ring, feed or start an escape sequence on the sysop's terminal. Each
// has to take one cell as its code page 437 glyph instead: 7 as a bullet, 12 as the female sign,
// 27 as a left arrow.
TEST_F(SysopTerminal, ControlBytesInTheCallersDetailsShowAsGlyphsOnTheStatusRows) {
    // A bell, a form feed and an escape left in the name by the host.
    node.write("DOOR.SYS", localDoorSys("ANNE TESTER\a\f\x1b"));
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    const std::string screen = tty.capture();
    EXPECT_NE(screen.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << screen;
    EXPECT_NE(row(screen, 24).find("LOCAL MODE entered at "), std::string::npos) << screen;
    EXPECT_EQ(row(screen, 25).rfind("    ANNE TESTER\u2022\u2640\u2190 authorized until ", 0), 0u) << screen;
    tty.type("0");
    tty.press("Enter");
    EXPECT_EQ(tty.waitForExit(), 0);
}

// The name is 55 characters long. After 4 blanks it gets 27 columns, so " authorized until "
// begins at offset 31. That text is 18 long and the time takes 5, and 31 + 18 + 5 = 54 puts
// "Security: " in column 55 counted from 1.
TEST_F(SysopTerminal, ALongNameGivesWayToTheOtherStatusFields) {
    node.write("DOOR.SYS", localDoorSys("ANNE " + std::string(50, 'B')));
    TmuxSession tty(node.path, environment());
    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    const std::string status = row(tty.capture(), 25);
    const std::size_t until = status.find(" authorized until ");
    ASSERT_NE(until, std::string::npos) << status;
    EXPECT_EQ(status.substr(until + 18, 5).find_first_not_of("0123456789:"), std::string::npos) << status;
    EXPECT_EQ(status.substr(until + 23, 10), "Security: ") << "at column 55: " << status;
    EXPECT_EQ(until, 4u + 27u) << status;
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
        // Each round searches the whole log, so the log of the round before must not be there to
        // satisfy the check.
        std::filesystem::remove(node.path + "/door.log");
        TmuxSession tty(node.path, {"TERM=" + c.term, "LC_ALL=C.UTF-8", "ZANDROFT_LOG=" + node.path + "/door.log"});
        ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
        EXPECT_NE(tty.capture().find(" Welcome, ANNE, to Zandroft"), std::string::npos) << tty.capture();
        tty.type("0");
        tty.press("Enter");
        EXPECT_EQ(tty.waitForExit(), 0);
        EXPECT_EQ(tty.modesAfter(), tty.modesBefore());
        const std::string log = readWholeFile(node.path + "/door.log");
        EXPECT_NE(log.find("terminal type " + c.term + " (TERM) " + c.why + ": the local screen uses ansi"),
                  std::string::npos)
            << log;
    }
}

// What the escape sequences of a `tmux capture-pane -e` have left in effect where `text` begins:
// the colours and attributes set and not reset before it, in words; empty for the terminal's own.
std::string attributesAt(const std::string& captured, const std::string& text) {
    const std::size_t end = captured.find(text);
    // This result is not empty, so a test that expects "" fails when the text never appeared.
    if (end == std::string::npos) return "(text not found)";
    std::string fg, bg, other;
    for (std::size_t at = captured.find("\x1b[");
         at != std::string::npos && at < end; at = captured.find("\x1b[", at + 1)) {
        // Only sequences that end in m set colours and attributes. In ESC[?25l the scan stops at
        // the question mark, which is not an m, and the sequence is passed over.
        const std::size_t last = captured.find_first_not_of("0123456789;:", at + 2);
        if (last == std::string::npos || captured[last] != 'm') continue;
        std::string params = captured.substr(at + 2, last - at - 2);
        std::vector<int> codes;
        // Testing p <= size lets an empty list through once: ESC[m yields the single code 0, a
        // full reset. Empty fields count as 0 too, so 1;;31 yields 1, 0 and 31.
        for (std::size_t p = 0; p <= params.size();) {
            const std::size_t q = std::min(params.find_first_of(";:", p), params.size());
            codes.push_back(q > p ? std::stoi(params.substr(p, q - p)) : 0);
            p = q + 1;
        }
        // Codes act in order, a later one replacing an earlier. 38 and 48 bring their colour as
        // further parameters: in 38;5;4 the 5 and the 4 would otherwise be taken for attributes,
        // so the whole list is kept as the colour and the loop ends.
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int code = codes[i];
            const std::string name = std::to_string(code);
            if (code == 0) fg = bg = other = "";
            else if (code == 39) fg = "";
            else if (code == 49) bg = "";
            else if (code == 38 || code == 48) {
                (code == 38 ? fg : bg) = params;
                i = codes.size();  // the rest of the parameters are its colour
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) fg = name;
            else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) bg = name;
            else if (code >= 22 && code <= 29) other = "";
            else other += name + " ";
        }
    }
    // ESC[1;37;44m alone gives "foreground 37 background 44 attributes 1 "; with ESC[0m after it
    // the result is empty.
    std::string left;
    if (!fg.empty()) left += "foreground " + fg + " ";
    if (!bg.empty()) left += "background " + bg + " ";
    if (!other.empty()) left += "attributes " + other;
    return left;
}

// The shell's next text comes in the terminal's own colours, on every type the door draws with;
// with an alternate screen, whose leaving restores the attributes saved on entering it, too.
TEST_F(SysopTerminal, TheShellsNextTextHasTheTerminalsOwnColours) {
    const std::string shellText = "shell-text-after-the-door";
    for (const char* type : {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "vt100", "ansi"}) {
        SCOPED_TRACE(type);
        TmuxSession tty(node.path, {std::string("TERM=") + type, "LC_ALL=C.UTF-8"}, 80, 25, shellText);
        ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
        tty.type("0");
        tty.press("Enter");
        ASSERT_EQ(tty.waitForExit(), 0);
        const std::string captured = tty.captureWithAttributes();
        EXPECT_EQ(attributesAt(captured, shellText), "") << captured;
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
    // The second run logs to the same path; without this its checks could read the first run's
    // text.
    node.remove("door.log");

    // COM1: asks for a remote caller, yet the environment below lacks WCPORTID, so the session
    // still runs local while its standard streams are the caller's socket.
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
    // Bytes the door wrote before it exited would still wait in the socket, so reading only now
    // misses nothing.
    CallerEnd caller(pair[0]);
    caller.drain(0.2);
    EXPECT_EQ(caller.received, "") << "a local session sends the caller nothing: " << visible(caller.received);
    close(pair[0]);
}

}  // namespace
