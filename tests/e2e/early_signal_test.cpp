// A signal that was already waiting when the door started: a host thread that had it blocked
// hands it over pending. The door must take it at once and end in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"

namespace {

TEST(EarlySignal, OnePendingAndBlockedAtTheStartEndsTheSessionInOrder) {
    struct Case {
        int signo;
        std::string wayOut;
    };
    for (const Case& c : {Case{SIGHUP, "way out: signal SIGHUP"},
                          Case{SIGTERM, "way out: signal SIGTERM"}, Case{SIGINT, "way out: signal SIGINT (Ctrl-C)"}}) {
        SCOPED_TRACE(c.wayOut);
        NodeFixture node;
        node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT"}));
        node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER"}));
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        const std::string log = node.path + "/door.log";
        DoorProcess door(node.path,
                         {"WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio", "ZANDROFT_LOG=" + log}, pair[1], -1,
                         {c.signo});
        close(pair[1]);
        // Not taken, the signal would leave the door waiting at the list menu for a key.
        EXPECT_EQ(door.waitForExit(3), 0);
        const std::string written = readWholeFile(log);
        EXPECT_NE(written.find(c.wayOut), std::string::npos) << written;
        EXPECT_NE(written.find("exit, status 0"), std::string::npos) << written;
        close(pair[0]);
    }
}

}  // namespace
