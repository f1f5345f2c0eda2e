// The door under a host that keeps a TCP socket to its own relay on a descriptor of the door's
// and names it on DOOR32.SYS line 2 (comm type 2), with standard input and output on /dev/null:
// with no setting, through ZANDROFT_LINE=fd:door32, the lines it must refuse, and comm type 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "door_process.h"
#include "door_screens.h"
#include "fakes/shell.h"
#include "node_fixture.h"
#include "tcp_host.h"

namespace {

using namespace screens;

// The host's relay and the door's end of it: a loopback TCP connection. The door's end sits on
// the lowest free descriptor from 16 up, without close-on-exec, so that the door inherits it there.
struct RelaySocket {
    RelaySocket() {
        const TcpHost relay;
        const int client = connectLoopback(relay.port, SOCK_CLOEXEC);
        host = relay.accept();
        door = fcntl(client, F_DUPFD, 16);
        close(client);
    }
    ~RelaySocket() {
        if (host >= 0) close(host);
        if (door >= 0) close(door);
    }
    int host = -1;
    int door = -1;
};

// A session's turns: what the caller sends and the text that ends what comes back. Everything
// that arrives is kept, so that two ways of reaching the line can be compared byte for byte.
struct Transcript {
    explicit Transcript(CallerEnd& end) : caller(end) {}
    bool turn(const std::string& send, const std::string& until, bool afterAPause = false) {
        if (afterAPause) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the list menu drops early keys
        all += caller.received;
        caller.received.clear();
        if (!send.empty()) caller.send(send);
        return caller.waitFor(until);
    }
    CallerEnd& caller;
    std::string all;
};

// Where the door is told its line: nothing but DOOR32.SYS, or a setting.
struct Way {
    const char* name;
    const char* setting;  // ZANDROFT_LINE, "" for unset; {fd} is the door's descriptor
};

class Door32Socket : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards",
                                         "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---",
                                         "AREACOLUMN=1", "STATECOLUMN=26"}));
        std::string list = "BOARD LIST\r\n---\r\n415-555-0100  Bay Modem Works  CA\r\n";
        for (int i = 1; i <= 40; ++i) list += "212-555-" + std::to_string(1000 + i) + "  Board  NY\r\n";
        node.write("boards.txt", list);
    }
    // The file as the socket host writes it: LF line ends, comm type 2, the handle on line 2.
    void writeDoor32(const std::string& commType, const std::string& handle) const {
        node.write("DOOR32.SYS", door32Sys(commType, handle));
    }
    std::vector<std::string> environment(const std::string& setting, int fd) const {
        std::vector<std::string> env = {"ZANDROFT_DRIVE_C=" + node.path, "ZANDROFT_LOG=" + node.path + "/door.log"};
        std::string line = setting;
        if (const std::size_t at = line.find("{fd}"); at != std::string::npos) line.replace(at, 4, std::to_string(fd));
        if (!line.empty()) env.push_back("ZANDROFT_LINE=" + line);
        return env;
    }
    // What a whole session left: the caller's bytes, standard error, the log, and the descriptor.
    struct Run {
        std::string received;
        std::string errors;
        std::string log;
        int fd = -1;
    };
    // A whole session: the list, a key-word search, back, and leave.
    Run wholeSession(const std::string& setting) {
        Run run;
        RelaySocket relay;
        writeDoor32("2", std::to_string(relay.door));
        const int found = fcntl(relay.door, F_GETFL);
        int stderrPipe[2];
        if (pipe2(stderrPipe, O_CLOEXEC) != 0) return run;
        CallerEnd caller(relay.host);
        Transcript session(caller);
        {
            DoorProcess door(node.path, environment(setting, relay.door), -1, stderrPipe[1]);
            close(stderrPipe[1]);
            EXPECT_TRUE(session.turn("", " Your choice: ")) << visible(caller.received);
            EXPECT_TRUE(session.turn("1\r", " Your choice: ", true)) << visible(caller.received);
            EXPECT_TRUE(session.turn("k", "search for: ")) << visible(caller.received);
            EXPECT_TRUE(session.turn("modem\r", "[SPACE BAR] for menu")) << visible(caller.received);
            EXPECT_TRUE(session.turn(" ", " Your choice: ")) << visible(caller.received);
            EXPECT_TRUE(session.turn("m", " Your choice: ")) << visible(caller.received);
            session.turn("0\r", "", true);
            EXPECT_EQ(door.waitForExit(), 0);
            caller.drain(0.2);
            session.all += caller.received;
        }
        caller.fd = -1;  // the relay closes it
        EXPECT_EQ(fcntl(relay.door, F_GETFL), found) << "the flags as found";
        CallerEnd stderrEnd(stderrPipe[0]);
        stderrEnd.drain(0.3);
        close(stderrPipe[0]);
        run.received = session.all;
        run.errors = stderrEnd.received;
        run.log = readWholeFile(node.path + "/door.log");
        run.fd = relay.door;
        node.remove("door.log");
        return run;
    }
    NodeFixture node;
};

INSTANTIATE_TEST_SUITE_P(Ways, Door32Socket,
                         ::testing::Values(Way{"NoSetting", ""}, Way{"FdDoor32", "fd:door32"}),
                         [](const ::testing::TestParamInfo<Way>& param) { return std::string(param.param.name); });

// The same session, byte for byte, as on the descriptor named outright; nothing on standard
// error, since /dev/null on standard input only means that no sysop watches.
TEST_P(Door32Socket, AWholeSessionIsTheOneTheDescriptorNamedOutrightGets) {
    const Run run = wholeSession(GetParam().setting);
    const std::string& got = run.received;
    EXPECT_EQ(got.rfind("\f" + cyan + " Welcome, ANNE, to ", 0), 0u) << visible(got);
    EXPECT_NE(got.find(cyan + "415-555-0100  Bay Modem Works  CA" + crLf), std::string::npos) << visible(got);
    const std::string leaving = "0" + crLf + crLf + green + "  Returning to main menu." + crLf + crLf;
    EXPECT_EQ(got.substr(got.size() - std::min(got.size(), leaving.size())), leaving) << visible(got);
    EXPECT_EQ(run.errors, "") << "the console runs headless without complaint";

    const std::string fd = std::to_string(run.fd);
    const std::string line = std::string(GetParam().setting).empty()
                                 ? "the socket on descriptor " + fd + " that DOOR32.SYS line 2 names"
                                 : "ZANDROFT_LINE=fd:door32 (descriptor " + fd + ", DOOR32.SYS line 2)";
    EXPECT_NE(run.log.find("/DOOR32.SYS read, caller \"ANNE TESTER\", alias \"annie\", BBS software \"Host BBS "
                           "3.22\", node 3, remote on " + line + ", speed 38400, "),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("way out: the caller left"), std::string::npos) << run.log;

    const Run named = wholeSession("fd:{fd}");
    EXPECT_EQ(named.fd, run.fd);
    EXPECT_EQ(got, named.received) << "the session on ZANDROFT_LINE=fd:" << fd;
}

// The host closes its end at a paging prompt, or while a nonstop search that the relay has
// stopped reading fills the line: the door ends at once, in order, and the descriptor, which
// stays the host's, gets its flags back.
TEST_P(Door32Socket, TheHostsHangUpEndsTheDoorAtOnce) {
    std::string list = "BOARD LIST\r\n---\r\n";
    for (int i = 0; i < 200000; ++i) list += "212-555-" + std::to_string(1000 + i % 9000) + "  Board  NY\r\n";
    node.write("boards.txt", list);
    for (const bool longSearch : {false, true}) {
        SCOPED_TRACE(longSearch ? "in a long search" : "at a paging prompt");
        RelaySocket relay;
        writeDoor32("2", std::to_string(relay.door));
        const int found = fcntl(relay.door, F_GETFL);
        ASSERT_EQ(found & O_NONBLOCK, 0);
        {
            DoorProcess door(node.path, environment(GetParam().setting, relay.door));
            CallerEnd caller(relay.host);
            Transcript session(caller);
            ASSERT_TRUE(session.turn("", " Your choice: ")) << visible(caller.received);
            ASSERT_TRUE(session.turn("1\r", " Your choice: ", true)) << visible(caller.received);
            ASSERT_TRUE(session.turn("k", "search for: ")) << visible(caller.received);
            ASSERT_TRUE(session.turn("board\r", "[N]onstop: ")) << visible(caller.received);
            if (longSearch) {
                ASSERT_TRUE(session.turn("n", "212-555-1100")) << visible(caller.received);
            }
            EXPECT_NE(fcntl(relay.door, F_GETFL) & O_NONBLOCK, 0) << "non-blocking while the door runs";
            close(relay.host);
            relay.host = -1;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(door.waitForExit(5), 0);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        }
        EXPECT_EQ(fcntl(relay.door, F_GETFL), found) << "the flags as found";
        const std::string log = readWholeFile(node.path + "/door.log");
        EXPECT_NE(log.find("way out: carrier lost"), std::string::npos) << log;
        node.remove("door.log");
    }
}

// What the door cannot take ends it as a port that would not open, with status 0, and the log
// and standard error say what was named and why.
TEST(Door32Refusal, ALineThatCannotBeTakenIsNamedOnStandardErrorAndInTheLog) {
    struct Case {
        const char* what;
        const char* dropFile;
        std::string contents;
        const char* setting;
        std::string reason;
    };
    const int closed = 250;  // no descriptor of the door's
    const Case cases[] = {
        {"comm type 2 and no handle", "DOOR32.SYS", door32Sys("2", "-1"), nullptr,
         "comm type 2, handle -1 of DOOR32.SYS: no socket is handed over; set ZANDROFT_LINE to the caller's line: "
         "stdio for a host that passes it on standard input and output, tcp:HOST:PORT or unix:PATH for a host that "
         "the door connects to"},
        {"a handle that is not open", "DOOR32.SYS", door32Sys("2", std::to_string(closed)), nullptr,
         "comm type 2, handle 250 of DOOR32.SYS: descriptor 250 is not open (Bad file descriptor); set "
         "ZANDROFT_LINE"},
        {"fd:door32 with DOOR.SYS", "DOOR.SYS",
         crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "", "30", "1", "",
               "3600", "60", "GR", "23"}),
         "fd:door32",
         "Unable to reach the line ZANDROFT_LINE=fd:door32: the drop file is DOOR.SYS, and only DOOR32.SYS names a "
         "descriptor (line 2)"},
        {"fd:door32 on a handle that is not open", "DOOR32.SYS", door32Sys("2", std::to_string(closed)),
         "fd:door32", "Unable to reach the line ZANDROFT_LINE=fd:door32 (descriptor 250): Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeFixture node;
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards",
                                         "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---"}));
        node.write(c.dropFile, c.contents);
        std::vector<std::string> env = {"ZANDROFT_DRIVE_C=" + node.path, "ZANDROFT_LOG=" + node.path + "/door.log"};
        if (c.setting) env.push_back(std::string("ZANDROFT_LINE=") + c.setting);
        int errors[2];
        ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
        DoorProcess door(node.path, env, -1, errors[1]);
        close(errors[1]);
        EXPECT_EQ(door.waitForExit(5), 0);
        CallerEnd stderrEnd(errors[0]);
        stderrEnd.drain(0.3);
        close(errors[0]);
        EXPECT_NE(stderrEnd.received.find("zandroft: the port would not open: " + c.reason), std::string::npos)
            << stderrEnd.received;
        const std::string log = readWholeFile(node.path + "/door.log");
        EXPECT_NE(log.find("way out: the port would not open: " + c.reason), std::string::npos) << log;
    }
}

// Comm type 0 is a local session, as a host writes it for a caller on a pty of its own; with
// nothing on standard input the session cannot get a key, and the log says what to set.
TEST(Door32Local, ALocalSessionWithNoKeyboardSaysWhichSettingNamesTheCallersLine) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                     "HEADERLINES=1", "STARTMARK=---"}));
    node.write("DOOR32.SYS", door32Sys("0", "6"));
    DoorProcess door(node.path, {"ZANDROFT_DRIVE_C=" + node.path, "ZANDROFT_LOG=" + node.path + "/door.log"});
    EXPECT_EQ(door.waitForExit(5), 0);
    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find("way out: a local session with no keyboard ends at once: standard input is not a terminal; "
                       "DOOR32.SYS comm type 0 makes the session local: ZANDROFT_LINE names a remote caller's line "
                       "(stdio for standard input and output, fd:door32 for the descriptor on line 2)"),
              std::string::npos)
        << log;
}

}  // namespace
