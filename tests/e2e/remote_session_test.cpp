// A remote caller on a pty pair and on a socket pair (the host's stdio), checked byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "dialogue.h"
#include "door_process.h"
#include "door_screens.h"
#include "node_fixture.h"

namespace {

using namespace screens;

// The telephone number keeps four digits by wrapping at 10,000 while the board number goes on
// growing: 200000 gives "212-555-0000  Board 200000  NY". Lines therefore stay distinct in the
// longest list and fit the buffer easily.
std::string boardLine(int i) {
    char line[80];
    std::snprintf(line, sizeof line, "212-555-%04d  Board %04d  NY", i % 10000, i);
    return line;
}

// The title is the one header line and the mark follows it directly. The closing 415 row is the
// one that "bay" or "modem" finds and "board" does not, however many boards are asked for.
std::string boardList(int boards) {
    std::string list = "BOARD LIST\r\n---\r\n";
    for (int i = 1; i <= boards; ++i) list += boardLine(i) + "\r\n";
    return list + "415-555-0100  Bay Modem Works  CA\r\n";
}

// The caller on a pty: the door opens the slave by name, the test plays the caller on the master.
struct PtyLine {
    PtyLine() {
        // O_NOCTTY keeps the test process from taking the line as its own controlling terminal.
        // The slave cannot be opened until grantpt and unlockpt have run, so the order of these
        // calls matters.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master);
        unlockpt(master);
        slaveName = ptsname(master);
        // Keep the slave open so that the line's modes can be read before and after.
        slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~PtyLine() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    // The whole structure as bytes, so that one comparison covers every flag, speed and control
    // character. It starts zeroed, which keeps two readings comparable.
    std::string modes() const {
        termios t{};
        tcgetattr(slave, &t);
        return std::string(reinterpret_cast<const char*>(&t), sizeof t);
    }
    // Closing the master is how a pty loses its caller. The -1 stops the destructor from closing
    // the same number again, which may belong to another file by then.
    void hangUp() {
        close(master);
        master = -1;
    }
    int master = -1;
    int slave = -1;
    std::string slaveName;
};

// Writes the node directory and knows the two ways to start the door: on a pty that it opens by
// name, or on a socket pair as its standard input and output. The tests call writeNode before the
// start, because the door finds its configuration, drop file and list there.
class RemoteSession : public ::testing::Test {
protected:
    // `graphics` is GR for colour or NG for none. A page length of 0 means no paging prompts: the
    // long search below runs past Board 0100 without an answer.
    void writeNode(const std::string& graphics, const std::string& pageLength, int boards = 3,
                   const std::string& ctsCheck = "CTSCHECK=YES") {
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", ctsCheck, "LISTPATH=C:\\", "LISTNAME=Boards",
                                         "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---",
                                         "AREACOLUMN=1", "STATECOLUMN=26"}));
        node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "",
                                     "", "", "30", "1", "", "3600", "60", graphics, pageLength}));
        node.write("boards.txt", boardList(boards));
    }
    std::vector<std::string> environment(const std::string& device) const {
        // COM1 is given either the path of a pty slave or the word "stdio"; the other entries are
        // the same for both.
        return {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=" + device};
    }
    // Starts the door with its standard input and output on a socket pair; the caller's end, or
    // -1 when no pair could be made.
    int startOnStdio(std::optional<DoorProcess>& door) const {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
        // The door is built in place, since it cannot exist before the pair does. If the pair
        // fails, `door` stays empty, so the tests check the descriptor before they use it.
        door.emplace(node.path, environment("stdio"), pair[1]);
        // With this copy gone, the test no longer holds the door's end open.
        close(pair[1]);
        return pair[0];
    }
    NodeFixture node;
};

// The list menu discards what arrived before its question; give it a moment to do so.
void answerListMenu(CallerEnd& caller, const std::string& answer) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    caller.send(answer);
}

// From the search-mode menu back to the list menu, whose answer 0 leaves; the list menu discards
// what was typed before it asks, so the 0 follows the question.
void leaveFromModeMenu(CallerEnd& caller) {
    // What was received so far is lost here; a test that still needs it must copy it first.
    caller.received.clear();
    caller.send("m");
    // Two waits, since with colour on an escape sequence stands between the last menu row and the
    // question, and one search text would not fit both cases.
    caller.waitFor("Return to Test Board" + crLf + crLf);
    caller.waitFor(" Your choice: ");
    answerListMenu(caller, "0\r");
}

TEST_F(RemoteSession, CallerWithColourGetsEveryByte) {
    writeNode("GR", "23", 25);
    PtyLine line;
    // Read before the door starts, to be compared once it has gone.
    std::string modesBefore = line.modes();
    DoorProcess door(node.path, environment(line.slaveName));
    CallerEnd caller(line.master);

    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    const std::string greeting = "\f" + cyan + " Welcome, ANNE, to " + white + "Zandroft" + crLf + cyan + " Version 4.02";
    ASSERT_EQ(caller.received.substr(0, greeting.size()), greeting) << visible(caller.received);
    // The identification block between greeting and menu is located but not compared. Adding 4
    // steps over its leading two line ends, so the next search finds the blank line after it;
    // another 4 leads to the first byte of the menu.
    std::size_t identification = caller.received.find(crLf + crLf + cyan + " ");
    ASSERT_NE(identification, std::string::npos) << visible(caller.received);
    std::size_t afterIdentification = caller.received.find(crLf + crLf, identification + 4);
    EXPECT_EQ(caller.received.substr(afterIdentification + 4), listMenuBytes(cyan, white, yellow))
        << visible(caller.received);

    caller.received.clear();
    answerListMenu(caller, "1\r");
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    EXPECT_EQ(caller.received, "1" + crLf + modeMenuBytes(cyan, green)) << visible(caller.received);

    // Area code 212: header, blank line, then a paging prompt after the fourth line end.
    caller.received.clear();
    caller.send("a");
    ASSERT_TRUE(caller.waitFor("search for: ")) << visible(caller.received);
    EXPECT_EQ(caller.received, crLf + crLf + green + " Press [enter] for previous menu, or" + crLf + green +
                                   " Enter 3 DIGIT AREA CODE to search for: ");
    caller.received.clear();
    // DEL takes back the second key, so 2, 1, DEL, 1, 2 makes 212. The literal is split because a
    // hex escape would take the digits after it as part of its number.
    caller.send("21\x7f" "12\r");
    ASSERT_TRUE(caller.waitFor("[N]onstop: ")) << visible(caller.received);
    // Header and its blank line, then 22 boards fill the page of 23: the prompt after line end 24.
    std::string page = "21" + erase(1) + "12" + crLf + crLf + cyan + "BOARD LIST" + crLf + crLf;
    for (int i = 1; i <= 22; ++i) page += cyan + boardLine(i) + crLf;
    EXPECT_EQ(caller.received, page + yellow + " [C]ontinue, [S]top, [N]onstop: ") << visible(caller.received);
    caller.received.clear();
    // A key that is none of C, S and N counts as "continue" and is echoed as a capital.
    caller.send("x");
    ASSERT_TRUE(caller.waitFor("[SPACE BAR] for menu")) << visible(caller.received);
    // The prompt is 32 characters long and the echoed X makes 33; all of them are wiped before the
    // next row, so the prompt leaves no trace in the list.
    std::string rest = "X" + erase(33);
    for (int i = 23; i <= 25; ++i) rest += cyan + boardLine(i) + crLf;
    EXPECT_EQ(caller.received, rest + crLf + green + "  End of search - [SPACE BAR] for menu")
        << visible(caller.received);
    caller.received.clear();
    // The q must be ignored without an echo; the space after it is what leads back to the menu.
    caller.send("q ");
    ASSERT_TRUE(caller.waitFor("Your choice: ")) << visible(caller.received);
    EXPECT_EQ(caller.received, erase(39) + modeMenuBytes(cyan, green)) << visible(caller.received);

    caller.received.clear();
    caller.send("m");
    ASSERT_TRUE(caller.waitFor("Your choice: ")) << visible(caller.received);
    EXPECT_EQ(caller.received, "\f" + listMenuBytes(cyan, white, yellow)) << visible(caller.received);
    caller.received.clear();
    answerListMenu(caller, "0\r");
    EXPECT_EQ(door.waitForExit(), 0);
    // The closing lines may still be unread when the process has ended, so they are collected
    // before the comparison.
    caller.drain(0.2);
    EXPECT_EQ(caller.received, "0" + crLf + crLf + green + "  Returning to main menu." + crLf + crLf)
        << visible(caller.received);
    EXPECT_EQ(line.modes(), modesBefore) << "the line is given back as found";
}

TEST_F(RemoteSession, ColourOffSendsNoEscape) {
    writeNode("NG", "0");
    PtyLine line;
    DoorProcess door(node.path, environment(line.slaveName));
    CallerEnd caller(line.master);
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    answerListMenu(caller, "1\r");
    ASSERT_TRUE(caller.waitFor("[M]  - Zandroft MAIN MENU")) << visible(caller.received);
    caller.send("k");
    ASSERT_TRUE(caller.waitFor("Key Word to search for: ")) << visible(caller.received);
    caller.send("bay\r");
    ASSERT_TRUE(caller.waitFor("[SPACE BAR] for menu")) << visible(caller.received);
    // Kept apart because leaveFromModeMenu clears the buffer. Some text may be gathered twice,
    // which does not disturb the searches at the end.
    std::string all = caller.received;
    caller.send(" ");
    ASSERT_TRUE(caller.waitFor("[M]  - Zandroft MAIN MENU"));
    all += caller.received;
    leaveFromModeMenu(caller);
    EXPECT_EQ(door.waitForExit(), 0);
    caller.drain(0.2);
    caller.received = all + caller.received;
    EXPECT_NE(caller.received.find("415-555-0100  Bay Modem Works  CA\r\n"), std::string::npos);
    // Covers the greeting, both menus, a search and the closing lines, so a single stray colour
    // anywhere in the session fails the test.
    EXPECT_EQ(caller.received.find('\x1b'), std::string::npos) << visible(caller.received);
    EXPECT_NE(caller.received.find("\r\n  Returning to main menu.\r\n\r\n"), std::string::npos);
}

TEST_F(RemoteSession, StdioOnASocketPair) {
    writeNode("GR", "0");
    std::optional<DoorProcess> door;
    CallerEnd caller(startOnStdio(door));
    ASSERT_GE(caller.fd, 0);
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    EXPECT_EQ(caller.received.substr(0, 21), "\f" + cyan + " Welcome, ");
    // Telnet's Enter is CR NUL: the NUL must not become the next answer.
    ASSERT_TRUE(plays(caller, {listMenuAnswer(std::string("1\r\0", 3), "[M]  - Zandroft MAIN MENU"),
                               {"k", "Key Word to search for: "},
                               {std::string("modem\r\0", 7), "[SPACE BAR] for menu"}}));
    EXPECT_EQ(caller.received.substr(0, 7), "modem" + crLf) << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{" ", "[M]  - Zandroft MAIN MENU"}}));
    leaveFromModeMenu(caller);
    EXPECT_EQ(door->waitForExit(), 0);
    close(caller.fd);
}

// A client whose Enter is CR LF: a rejected area code and then a bare Enter must lead back to
// the mode menu; a leftover LF would open the next answer and hold the caller at the prompt.
TEST_F(RemoteSession, EnterSentAsCrLfLeavesNothingForTheNextAnswer) {
    writeNode("NG", "0");
    std::optional<DoorProcess> door;
    CallerEnd caller(startOnStdio(door));
    ASSERT_GE(caller.fd, 0);
    ASSERT_TRUE(plays(caller, {{"", " Your choice: "},
                               listMenuAnswer("1\r\n", "[M]  - Zandroft MAIN MENU"),
                               {"a", "AREA CODE to search for: "},
                               {"12\r\n", "AREA CODE to search for: "},
                               {"\r\n", "[M]  - Zandroft MAIN MENU"}}));
    EXPECT_EQ(caller.received.substr(0, 2), crLf) << "the bare Enter is echoed as one line end";
    leaveFromModeMenu(caller);
    EXPECT_EQ(door->waitForExit(), 0);
    close(caller.fd);
}

// The places at which the caller is lost: during heavy output, at a text question, at the paging
// prompt, and in the closing wait. The values serve as indexes in caseName, as do those of the
// next two enums, so order matters in all three.
enum class HangUpAt { longSearch, prompt, pagingPrompt, closingLines };
// SIGTERM is no hang-up, but it must end the session as promptly from the same places.
enum class HangUpBy { closingTheLine, sighupAlone, sigterm };
// The pty a host names, or the host's stdio: a pty slave or a socket that the test shares.
enum class CallerOn { ptyDevice, ptyStdio, socketStdio };

struct HangUpCase {
    HangUpAt at;
    HangUpBy by;
    // Cases written with two values run on a pty opened by name.
    CallerOn on = CallerOn::ptyDevice;
};

// Joins one word from each table, using the enum value as index, so each table must keep its
// enum's order. Long search, SIGTERM and pty stdio give "LongSearchSigtermOnPtyStdio"; a device
// line adds nothing to the name.
std::string caseName(const HangUpCase& c) {
    static const char* const places[] = {"LongSearch", "Prompt", "PagingPrompt", "ClosingLines"};
    static const char* const ways[] = {"LineClosed", "SighupAlone", "Sigterm"};
    static const char* const lines[] = {"", "OnPtyStdio", "OnSocketStdio"};
    return std::string(places[static_cast<int>(c.at)]) + ways[static_cast<int>(c.by)] + lines[static_cast<int>(c.on)];
}

std::string hangUpName(const ::testing::TestParamInfo<HangUpCase>& param) { return caseName(param.param); }
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << caseName(c); }

// The line of a hang-up case: the caller's end, and the door's end as the host holds it.
struct CallerLineEnds {
    // For stdio, `doorFd` is the end handed to the door: a socket or the pty's slave. For a device
    // it stays -1, since the door opens the slave by name. If no socket pair can be made
    // `callerFd` stays -1, which the test checks first.
    explicit CallerLineEnds(CallerOn on) {
        if (on == CallerOn::socketStdio) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
                callerFd = pair[0];
                doorFd = pair[1];
            }
        } else {
            callerFd = pty.master;
            doorFd = on == CallerOn::ptyStdio ? pty.slave : -1;
        }
    }
    ~CallerLineEnds() {
        // Only the socket ends are closed here. The pty's descriptors belong to `pty`, whose own
        // destructor runs after this body, and closing them here as well would close them twice.
        if (doorFd >= 0 && doorFd != pty.slave) close(doorFd);
        if (callerFd >= 0 && callerFd != pty.master) close(callerFd);
    }
    void hangUp() {
        // The master must be closed through `pty`, so that its owner knows it is gone; a socket
        // end is closed directly. Either way the -1 below keeps the destructor away from it.
        if (callerFd == pty.master) pty.hangUp();
        else close(callerFd);
        callerFd = -1;
    }
    PtyLine pty;
    int callerFd = -1;
    int doorFd = -1;  // stdio lines only
};

// One body for all cases: bring the session to the place, cut it off in the chosen way, then check
// exit status, time taken and the state of the line.
class HangUps : public RemoteSession, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(HangUps, EndTheSessionInOrderAtOnce) {
    const HangUpCase c = GetParam();
    writeNode("GR", c.at == HangUpAt::pagingPrompt ? "23" : "0",
              c.at == HangUpAt::longSearch ? 200000 : c.at == HangUpAt::pagingPrompt ? 100 : 3);
    CallerLineEnds line(c.on);
    ASSERT_GE(line.callerFd, 0);
    const std::string modesBefore = line.pty.modes();
    const int flagsBefore = line.doorFd >= 0 ? fcntl(line.doorFd, F_GETFL) : 0;
    DoorProcess door(node.path, environment(c.on == CallerOn::ptyDevice ? line.pty.slaveName : "stdio"), line.doorFd);
    CallerEnd caller(line.callerFd);
    ASSERT_TRUE(plays(caller, {{"", " Your choice: "}, listMenuAnswer("1\r", "[M]  - Zandroft MAIN MENU")}));
    switch (c.at) {
        case HangUpAt::longSearch:
            // The caller stops reading: the line fills and the door waits in a full batch's write.
            ASSERT_TRUE(plays(caller, {{"k", "Key Word to search for: "}, {"board\r", "Board 0100"}}));
            break;
        case HangUpAt::prompt: ASSERT_TRUE(plays(caller, {{"a", "AREA CODE to search for: "}})); break;
        case HangUpAt::pagingPrompt:
            ASSERT_TRUE(plays(caller, {{"k", "Key Word to search for: "}, {"board\r", "[N]onstop: "}}));
            break;
        case HangUpAt::closingLines:
            leaveFromModeMenu(caller);
            ASSERT_TRUE(caller.waitFor("Returning to main menu."));
            break;
    }
    auto start = std::chrono::steady_clock::now();
    switch (c.by) {
        case HangUpBy::closingTheLine: line.hangUp(); break;
        case HangUpBy::sighupAlone: door.signal(SIGHUP); break;
        case HangUpBy::sigterm: door.signal(SIGTERM); break;
    }
    // The closing lines wait two seconds before the port closes; everywhere else there is no wait.
    const double allowed = c.at == HangUpAt::closingLines ? 4.0 : 1.5;
    EXPECT_EQ(door.waitForExit(5), 0);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, allowed) << "the session ended " << took << " s after the hang-up";
    // A line closed by the caller's side cannot be read any more; one that only got a signal can.
    if (c.by != HangUpBy::closingTheLine && c.on != CallerOn::socketStdio) {
        EXPECT_EQ(line.pty.modes(), modesBefore) << "the line is given back as found";
    }
    if (line.doorFd >= 0) {
        EXPECT_EQ(fcntl(line.doorFd, F_GETFL), flagsBefore) << "the host's descriptor as found";
    }
}

// The long search is tried with all three ways on all three lines, as a blocked write is where
// they differ. The other places run on the pty device, with a closed line and with SIGHUP alone.
INSTANTIATE_TEST_SUITE_P(
    E2e, HangUps,
    ::testing::Values(HangUpCase{HangUpAt::longSearch, HangUpBy::closingTheLine},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::sighupAlone},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::sigterm},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::closingTheLine, CallerOn::ptyStdio},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::sighupAlone, CallerOn::ptyStdio},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::sigterm, CallerOn::ptyStdio},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::closingTheLine, CallerOn::socketStdio},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::sighupAlone, CallerOn::socketStdio},
                      HangUpCase{HangUpAt::longSearch, HangUpBy::sigterm, CallerOn::socketStdio},
                      HangUpCase{HangUpAt::prompt, HangUpBy::closingTheLine},
                      HangUpCase{HangUpAt::prompt, HangUpBy::sighupAlone},
                      HangUpCase{HangUpAt::pagingPrompt, HangUpBy::closingTheLine},
                      HangUpCase{HangUpAt::pagingPrompt, HangUpBy::sighupAlone},
                      HangUpCase{HangUpAt::closingLines, HangUpBy::closingTheLine},
                      HangUpCase{HangUpAt::closingLines, HangUpBy::sighupAlone}),
    hangUpName);

TEST_F(RemoteSession, XoffHoldsOutputUntilXonWithoutSpinning) {
    writeNode("NG", "0", 3, "CTSCHECK=NO");
    PtyLine line;
    DoorProcess door(node.path, environment(line.slaveName));
    CallerEnd caller(line.master);
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    // Cleared before XOFF goes out, so that any byte found afterwards was sent while output was
    // held.
    caller.received.clear();
    // The literal is split so that the digit 1 is not read as part of the hex escape. Even the
    // echo of this answer has to wait for XON.
    answerListMenu(caller, "\x13" "1\r");  // XOFF, then the answer
    caller.drain(0.5);
    EXPECT_EQ(caller.received, "") << "nothing may pass while XOFF holds";
    // Measured over one second of holding: a door that looped would use up most of it, while two
    // ticks leave room for incidental work.
    long ticks = door.cpuTicks();
    caller.drain(1.0);
    EXPECT_LE(door.cpuTicks() - ticks, 2) << "the held door must not spin";
    caller.send("\x11");  // XON
    ASSERT_TRUE(caller.waitFor("[M]  - Zandroft MAIN MENU")) << visible(caller.received);
    EXPECT_EQ(caller.received.substr(0, 3), "1\r\n") << "XON and XOFF are not answers";
    leaveFromModeMenu(caller);
    EXPECT_EQ(door.waitForExit(), 0);
}

TEST_F(RemoteSession, IdleAtAMenuUsesNoProcessor) {
    writeNode("GR", "0");
    PtyLine line;
    DoorProcess door(node.path, environment(line.slaveName));
    CallerEnd caller(line.master);
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    // Taken after the question is out, so the cost of starting up is not counted.
    long ticks = door.cpuTicks();
    caller.drain(1.0);
    EXPECT_LE(door.cpuTicks() - ticks, 2) << "waiting for a key must block, not poll";
    answerListMenu(caller, "0\r");
    EXPECT_EQ(door.waitForExit(), 0);
}

// A caller who types on and on without Enter: the answer stops at 4,096 characters, the echo
// too, and backspace and Enter still work there.
TEST_F(RemoteSession, AnAnswerStopsAtItsCapOnTheRealLine) {
    std::string typed;
    for (int i = 0; i < 10'000; ++i) typed += static_cast<char>('A' + i % 26);
    const std::string kept = typed.substr(0, 4095) + "Z";  // the 4,096th key erased and typed again
    writeNode("NG", "0");
    node.write("boards.txt", "BOARD LIST\r\n---\r\n" + kept + "!\r\n" + typed.substr(0, 4095) + "Y\r\n");
    std::optional<DoorProcess> door;
    CallerEnd caller(startOnStdio(door));
    ASSERT_GE(caller.fd, 0);
    ASSERT_TRUE(plays(caller, {{"", " Your choice: "},
                               listMenuAnswer("1\r", "[M]  - Zandroft MAIN MENU"),
                               {"k", "Key Word to search for: "}}));
    caller.received.clear();
    caller.send(typed + "\bZ\r");
    ASSERT_TRUE(caller.waitFor("[SPACE BAR] for menu")) << visible(caller.received.substr(0, 200));
    const std::string echo = typed.substr(0, 4096) + "\b \bZ\r\n";
    EXPECT_EQ(caller.received.substr(0, echo.size()), echo) << "the echo stops at the cap";
    EXPECT_NE(caller.received.find(kept + "!\r\n"), std::string::npos) << "the answer is what was kept";
    EXPECT_EQ(caller.received.find(typed.substr(0, 4095) + "Y"), std::string::npos);
    EXPECT_NE(caller.received.find("  End of search - [SPACE BAR] for menu"), std::string::npos);
    caller.send(" ");
    ASSERT_TRUE(caller.waitFor("[M]  - Zandroft MAIN MENU"));
    leaveFromModeMenu(caller);
    EXPECT_EQ(door->waitForExit(), 0);
    close(caller.fd);
}

}  // namespace
