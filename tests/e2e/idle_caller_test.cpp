// The idle limit on the real binary, once with the shortest limit a sysop can set: a caller on a
// socket pair (the host's stdio) who stops typing at the list menu.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"

namespace {

TEST(IdleCaller, IsSentBackToTheBbsAfterAMinuteWithoutUsingTheProcessor) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT"}));
    node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "",
                                 "", "30", "1", "", "3600", "60", "NG", "23"}));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const std::string log = node.path + "/door.log";
    DoorProcess door(node.path,
                     {"WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio", "ZANDROFT_IDLE_MINUTES=1", "ZANDROFT_LOG=" + log},
                     pair[1]);
    // With this copy gone the door alone holds its end of the pair, so that its exit reaches the
    // caller's end as an end of file.
    close(pair[1]);
    CallerEnd caller(pair[0]);
    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    // The clock starts when the test has seen the prompt, a moment after the door sent it, so the
    // wait can measure slightly under 60 s; hence the lower bound of 59.5.
    const auto prompted = std::chrono::steady_clock::now();
    // Emptied so that whatever comes next stands at offset 0: the substr check further down then
    // proves that nothing reached the caller ahead of the notice.
    caller.received.clear();
    const std::string idle = "\r\n You have been idle too long - returning to the BBS.\r\n";
    // The limit leaves room past the minute, so a notice that comes late still arrives and fails
    // on its measured time.
    ASSERT_TRUE(caller.waitFor(idle, 70)) << visible(caller.received);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - prompted).count();
    EXPECT_GT(waited, 59.5);
    EXPECT_LT(waited, 62.0);
    EXPECT_EQ(caller.received.substr(0, idle.size()), idle) << visible(caller.received);
    EXPECT_LT(door.cpuTicks(), 20) << "a minute's wait costs the processor next to nothing";
    EXPECT_TRUE(caller.waitFor("  Returning to main menu.\r\n")) << visible(caller.received);
    EXPECT_EQ(door.waitForExit(5), 0);
    const std::string written = readWholeFile(log);
    EXPECT_NE(written.find("way out: the caller was idle for 1 minute\n"), std::string::npos) << written;
    EXPECT_NE(written.find("exit, status 0"), std::string::npos) << written;
    std::printf("[ measured ] idle caller sent off %.3f s after the prompt\n", waited);
    // Closed only after the exit: an earlier close would itself end the line, and the door could
    // leave for that reason instead of the idle limit.
    close(pair[0]);
}

}  // namespace
