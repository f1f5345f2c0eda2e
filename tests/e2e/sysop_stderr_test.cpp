// What the sysop reads on standard error, on the real binary: --help and --version, and one line
// for every way out the caller did not choose, never on the caller's own line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogue.h"
#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"

namespace {

// The read end of a pipe whose write end the door gets; what was written, once the door is gone.
struct Capture {
    Capture() {
        if (pipe(ends) != 0) throw std::runtime_error("pipe");
    }
    ~Capture() {
        if (ends[0] >= 0) close(ends[0]);
        if (ends[1] >= 0) close(ends[1]);
    }
    int writeEnd() const { return ends[1]; }
    // Call after the door has exited: the pipe then ends when the test's own copy is closed.
    std::string text() {
        // read() reports the end of a pipe only when no write end is open, so with this copy still
        // open the loop below would wait for ever. Nothing drains the pipe while the door runs, so
        // its output must fit in the pipe's buffer.
        close(ends[1]);
        // With -1 here the destructor skips this end; the closed number could by then belong to
        // another descriptor.
        ends[1] = -1;
        std::string all;
        char buffer[4096];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
        return all;
    }
    int ends[2] = {-1, -1};
};

std::string withNode(std::string text, const NodeFixture& node) {
    for (std::size_t at = text.find("{node}"); at != std::string::npos; at = text.find("{node}", at))
        text.replace(at, 6, node.path);
    return text;
}

std::string remoteDoorSys() {
    return crlf({"COM1:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "", "30", "1",
                 "", "3600", "60", "GR", "23"});
}

// Differs from remoteDoorSys only in its first line: COM0: makes the session local.
std::string localDoorSys() {
    return crlf({"COM0:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "", "30", "1",
                 "", "3600", "60", "GR", "23"});
}

const std::string configuration = crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT"});

// The same output is expected where a session could start and in an empty directory, so neither
// option may depend on what the node holds. The last case puts an unknown argument first, and
// --version has to be found behind it.
TEST(DoorArguments, HelpAndVersionPrintOnlyThatAndNeverStartASession) {
    const std::string help =
        "Usage: zandroft [--help | --version]\n"
        "A BBS door: a host starts it with no arguments in a node directory that holds ZANDROFT.CFG\n"
        "(or names one with ZANDROFT_CFG) and the caller's DOOR.SYS or CALLINFO.BBS. Any other\n"
        "argument is ignored. The host settings and the log (ZANDROFT_LOG) are described in zandroft(1).\n";
    struct Case {
        std::vector<std::string> arguments;
        bool nodeReady;  // a node directory in which a session would start
        std::string printed;
    };
    const Case cases[] = {
        {{"--help"}, true, help},
        {{"--help"}, false, help},
        {{"--version"}, true, "Zandroft 4.02\n"},
        {{"--version"}, false, "Zandroft 4.02\n"},
        {{"-x", "--version"}, true, "Zandroft 4.02\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + (c.nodeReady ? " in a node directory" : " elsewhere"));
        NodeFixture node;
        if (c.nodeReady) {
            node.write("ZANDROFT.CFG", configuration);
            node.write("DOOR.SYS", remoteDoorSys());
        }
        Capture out;
        Capture err;
        DoorProcess door(node.path,
                         {"WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio", "ZANDROFT_LOG=" + node.path + "/door.log"},
                         out.writeEnd(), err.writeEnd(), {}, c.arguments);
        ASSERT_EQ(door.waitForExit(), 0);
        EXPECT_EQ(out.text(), c.printed);
        EXPECT_EQ(err.text(), "");
        EXPECT_FALSE(std::filesystem::exists(node.path + "/door.log")) << "no session, so no log";
    }
}

TEST(DoorArguments, AnyOtherArgumentIsIgnored) {
    // The directory stays empty, so a door that goes on past the arguments must fail at start-up
    // on the missing configuration. That failure, on standard error and in the log, proves a
    // session was tried; the exit status is 0 even so.
    NodeFixture node;
    Capture err;
    DoorProcess door(node.path, {"ZANDROFT_LOG=" + node.path + "/door.log"}, -1, err.writeEnd(), {}, {"-h", "%1"});
    ASSERT_EQ(door.waitForExit(), 0);
    EXPECT_NE(err.text().find("configuration file missing"), std::string::npos) << "the session ran as without them";
    EXPECT_NE(readWholeFile(node.path + "/door.log").find("way out: start-up failed"), std::string::npos);
}

// The caller's line: none (the door runs headless on /dev/null) or a socket pair on stdio.
enum class Line { none, socket };

// One row of the table. prepare runs before the door starts and must be set; act runs once the
// door has been started and may be null when the door ends by itself.
struct StderrCase {
    std::string name;
    std::function<void(const NodeFixture&)> prepare;
    std::vector<std::string> environment;  // {node} stands for the node directory
    Line line;
    std::function<void(CallerEnd&, DoorProcess&)> act;
    std::string stderrText;  // exactly, {node} for the node directory
};

// Waiting for the question puts the session at a known point before a case hangs up, signals or
// answers.
void atTheListMenu(CallerEnd& caller) { ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received); }

const std::vector<std::string> onStdio = {"ZANDROFT_DRIVE_C={node}", "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio"};

void aRemoteNode(const NodeFixture& node) {
    node.write("ZANDROFT.CFG", configuration);
    node.write("DOOR.SYS", remoteDoorSys());
}

// onStdio has to be defined above this table: the rows copy it while the table is built, and such
// objects in one source file are initialised in order of definition.
const StderrCase stderrCases[] = {
    {"ConfigurationMissing", [](const NodeFixture&) {}, {}, Line::none, nullptr,
     "zandroft: start-up failed, configuration file missing: no ZANDROFT.CFG in {node}; ZANDROFT_CFG can name a "
     "configuration file elsewhere\n"},
    {"ZandroftCfgNamesNoFile", [](const NodeFixture&) {}, {"ZANDROFT_CFG={node}/all.cfg"}, Line::none, nullptr,
     "zandroft: start-up failed, configuration file missing: ZANDROFT_CFG={node}/all.cfg: No such file or "
     "directory\n"},
    {"DropFileMissing", [](const NodeFixture& n) { n.write("ZANDROFT.CFG", configuration); }, {}, Line::none, nullptr,
     "zandroft: start-up failed, drop file missing: neither DOOR.SYS nor CALLINFO.BBS in {node}\n"},
    {"LocalSessionWithoutKeyboard",
     [](const NodeFixture& n) {
         n.write("ZANDROFT.CFG", configuration);
         n.write("DOOR.SYS", localDoorSys());
     },
     {}, Line::none, nullptr,
     "zandroft: a local session with no keyboard ends at once: standard input is not a terminal; a caller on a port "
     "needs WCPORTID set and a drop file that does not make the session local\n"},
    {"ErrorInTheConfiguration",
     [](const NodeFixture& n) {
         n.write("ZANDROFT.CFG", configuration + crlf({"HEADERLINES=99999"}));
         n.write("DOOR.SYS", remoteDoorSys());
     },
     onStdio, Line::socket, nullptr,
     "zandroft: error 6 (overflow): HEADERLINES=99999 on line 5 of {node}/ZANDROFT.CFG: the value does not fit "
     "-32768 to 32767\n"},
    {"CarrierLost", aRemoteNode, onStdio, Line::socket,
     [](CallerEnd& caller, DoorProcess&) {
         atTheListMenu(caller);
         // Closing the test's end is what the door sees as the lost carrier; the -1 then stops the
         // test body from closing the same number again.
         close(caller.fd);
         caller.fd = -1;
     },
     "zandroft: carrier lost\n"},
    {"Signal", aRemoteNode, onStdio, Line::socket,
     [](CallerEnd& caller, DoorProcess& door) {
         atTheListMenu(caller);
         door.signal(SIGTERM);
     },
     "zandroft: signal SIGTERM\n"},
    {"TheCallerLeftIsNoNews", aRemoteNode, onStdio, Line::socket,
     [](CallerEnd& caller, DoorProcess&) {
         atTheListMenu(caller);
         // The list menu drops what came before its question: the answer waits a moment.
         EXPECT_TRUE(plays(caller, {listMenuAnswer("0\r", "  Returning to main menu.")}));
     },
     ""},
};

// gtest finds this overload by argument type and prints the name of a failing case instead of the
// raw bytes of the struct.
void PrintTo(const StderrCase& c, std::ostream* os) { *os << c.name; }

class SysopStderr : public ::testing::TestWithParam<StderrCase> {};

// The texts are compared for equality, so a second line or a missing newline fails a case as well.
TEST_P(SysopStderr, OneLineForEachWayOutTheCallerDidNotChoose) {
    const StderrCase& c = GetParam();
    NodeFixture node;
    c.prepare(node);
    std::vector<std::string> environment;
    for (const std::string& assignment : c.environment) environment.push_back(withNode(assignment, node));
    Capture err;
    int pair[2] = {-1, -1};
    if (c.line != Line::none) {
        // SOCK_CLOEXEC keeps these descriptors from passing through exec under their own numbers;
        // a copy of pair[0] inside the door would hold the line open after the test closes its
        // end.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    }
    DoorProcess door(node.path, environment, pair[1], err.writeEnd());
    if (pair[1] >= 0) close(pair[1]);
    CallerEnd caller(pair[0]);
    if (c.act) c.act(caller, door);
    ASSERT_EQ(door.waitForExit(20), 0);
    EXPECT_EQ(err.text(), withNode(c.stderrText, node));
    // The descriptor is -1 when the case has no line, or when CarrierLost has already closed it.
    if (caller.fd >= 0) close(caller.fd);
}

// The name field becomes the end of the test's name, as in /Signal, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachWayOut, SysopStderr, ::testing::ValuesIn(stderrCases),
                         [](const ::testing::TestParamInfo<StderrCase>& param) { return param.param.name; });

// A host that joins standard error to the caller's line: the sysop's line never reaches the caller.
TEST(SysopStderrOnTheCallersLine, IsNeverWritten) {
    NodeFixture node;
    aRemoteNode(node);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // One socket serves as the line and as standard error. In the table above SIGTERM yields
    // "zandroft: signal SIGTERM"; here the door has to hold that back.
    DoorProcess door(node.path, {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio"},
                     pair[1], pair[1]);
    close(pair[1]);
    CallerEnd caller(pair[0]);
    atTheListMenu(caller);
    door.signal(SIGTERM);
    ASSERT_EQ(door.waitForExit(), 0);
    caller.drain(0.3);
    // The farewell must be there, which shows that the door's last output was read; without it the
    // absence of "zandroft:" would prove little.
    EXPECT_NE(caller.received.find("  Returning to main menu."), std::string::npos) << visible(caller.received);
    EXPECT_EQ(caller.received.find("zandroft:"), std::string::npos) << visible(caller.received);
    close(caller.fd);
}

}  // namespace
