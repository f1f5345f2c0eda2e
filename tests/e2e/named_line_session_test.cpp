// The door on the line ZANDROFT_LINE names, whatever the drop file says: a host that listens for
// the door on the loopback, one that refuses it. Hang-ups on every way are in line_hang_up_test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"
#include "tcp_host.h"

namespace {

class NamedLineSession : public ::testing::Test {
protected:
    void SetUp() override {
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards",
                                         "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---",
                                         "AREACOLUMN=1", "STATECOLUMN=26"}));
        // A drop file that says local, without port settings: the named line still makes it remote.
        node.write("DOOR.SYS", crlf({"COM0:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "",
                                     "", "", "30", "1", "", "3600", "60", "GR", "23"}));
        node.write("boards.txt", "BOARD LIST\r\n---\r\n415-555-0100  Bay Modem Works  CA\r\n");
    }
    std::vector<std::string> environment(const std::string& line) const {
        return {"ZANDROFT_DRIVE_C=" + node.path, "ZANDROFT_LINE=" + line, "ZANDROFT_LOG=" + node.path + "/door.log"};
    }
    NodeFixture node;
};

TEST_F(NamedLineSession, TheDoorConnectsToItsHostAndEndsAtOnceOnItsHangUp) {
    TcpHost host;
    const std::string line = "tcp:127.0.0.1:" + std::to_string(host.port);
    DoorProcess door(node.path, environment(line));
    const int fd = host.accept();
    ASSERT_GE(fd, 0) << "the door connects";
    CallerEnd caller(fd);
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    EXPECT_EQ(caller.received.rfind("\f\x1b[1;36;40m Welcome, ANNE, to ", 0), 0u) << visible(caller.received);
    close(fd);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(door.waitForExit(5), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find("remote on ZANDROFT_LINE=" + line + ", port speed "), std::string::npos) << log;
}

// The host keeps its relay's socket on a descriptor of its own and hands its number over: the
// door runs on it, leaves it open and gives its flags back, so the host can go on using it.
TEST_F(NamedLineSession, AnInheritedSocketIsTheLineAndGetsItsFlagsBack) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[0], F_SETFD, FD_CLOEXEC);  // the host's end stays with the host
    const int handed = pair[1];           // inherited by the door at the same number
    const int found = fcntl(handed, F_GETFL);
    ASSERT_EQ(found & O_NONBLOCK, 0);
    {
        DoorProcess door(node.path, environment("fd:" + std::to_string(handed)));
        CallerEnd caller(pair[0]);
        ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
        EXPECT_NE(fcntl(handed, F_GETFL) & O_NONBLOCK, 0) << "non-blocking while the door runs";
        shutdown(pair[0], SHUT_RDWR);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(door.waitForExit(5), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_EQ(fcntl(handed, F_GETFL), found) << "the flags as found";
    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find("remote on ZANDROFT_LINE=fd:" + std::to_string(handed)), std::string::npos) << log;
    close(pair[0]);
    close(handed);
}

TEST_F(NamedLineSession, AHostThatRefusesIsAFailedPortSetUpNamedOnStandardError) {
    int refusedPort = 0;
    {
        TcpHost gone;
        refusedPort = gone.port;
    }
    const std::string line = "tcp:127.0.0.1:" + std::to_string(refusedPort);
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    DoorProcess door(node.path, environment(line), -1, errors[1]);
    close(errors[1]);
    EXPECT_EQ(door.waitForExit(5), 0);
    CallerEnd stderrEnd(errors[0]);
    stderrEnd.drain(0.5);
    close(errors[0]);
    const std::string reason = "Unable to reach the line ZANDROFT_LINE=" + line + ": Connection refused";
    EXPECT_NE(stderrEnd.received.find(reason), std::string::npos) << visible(stderrEnd.received);
    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find("the port would not open: " + reason), std::string::npos) << log;
}

}  // namespace
