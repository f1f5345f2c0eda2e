// Debian's telnet client as the caller, on a raw telnet line that the door speaks itself
// (ZANDROFT_TELNET=yes): a host accepts the client on the loopback, tells it on connect that the
// far end echoes and sends no go-ahead, as a BBS does, and starts the door on the accepted
// socket, left open on the same descriptor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogue.h"
#include "door_process.h"
#include "node_fixture.h"
#include "tcp_host.h"
#include "tmux_session.h"

namespace {

std::string boardList() {
    std::string list = "BOARD LIST\r\n---\r\n";
    for (int i = 1; i <= 30; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "212-555-%04d  Modem Board %02d      NY\r\n", i, i);
        list += line;
    }
    return list + "415-555-0100  Bay Works           CA\r\n";
}

TEST(TelnetClient, AKeyWordSearchWithAPagingPromptThenLeaving) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (std::system("command -v telnet >/dev/null 2>&1") != 0) GTEST_SKIP() << "telnet is not installed";
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                     "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=34"}));
    // A page of 20 lines: the search's 30 matches need the paging prompt.
    node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "",
                                 "30", "1", "", "3600", "60", "GR", "20"}));
    node.write("boards.txt", boardList());

    TcpHost host;
    TmuxSession tty(node.path, {}, {"telnet", "127.0.0.1", std::to_string(host.port)});
    const int line = host.accept();
    ASSERT_GE(line, 0) << "telnet connects\n" << tty.capture();
    // WILL ECHO and WILL SUPPRESS-GO-AHEAD: the client sends each key as it is typed and does not
    // echo it. Its answers go to the door.
    ASSERT_EQ(send(line, "\xff\xfb\x01\xff\xfb\x03", 6, MSG_NOSIGNAL), 6);
    fcntl(line, F_SETFD, 0);  // inherited at the same number
    DoorProcess door(node.path, {"ZANDROFT_DRIVE_C=" + node.path, "ZANDROFT_LINE=fd:" + std::to_string(line),
                                 "ZANDROFT_TELNET=yes", "ZANDROFT_LOG=" + node.path + "/door.log"});
    close(line);  // the door's copy alone: its exit is the hang-up telnet sees

    ASSERT_TRUE(tty.waitFor(" Your choice: ")) << tty.capture();
    EXPECT_NE(tty.capture().find(" Welcome, ANNE, to Zandroft"), std::string::npos) << tty.capture();
    ASSERT_TRUE(plays(tty, {listMenuAnswer("1\r", "[K]  - Search by Key word."),
                            {"k", "Key Word to search for: "},
                            {"modem\r", " [C]ontinue, [S]top, [N]onstop: "}}));
    std::string screen = tty.capture();
    EXPECT_NE(screen.find("Key Word to search for: modem\n"), std::string::npos) << "echoed once, by the door\n" << screen;
    EXPECT_NE(screen.find("212-555-0001  Modem Board 01"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Modem Board 30"), std::string::npos) << screen;
    ASSERT_TRUE(plays(tty, {{"c", "  End of search - [SPACE BAR] for menu"}}));
    screen = tty.capture();
    EXPECT_NE(screen.find("212-555-0030  Modem Board 30"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Bay Works"), std::string::npos) << screen;
    ASSERT_TRUE(plays(tty, {{" ", "[M]  - Zandroft MAIN MENU"},
                            {"m", "Return to Test Board"},
                            listMenuAnswer("0\r", "Connection closed by foreign host.")}));
    EXPECT_EQ(door.waitForExit(), 0);
    EXPECT_GE(tty.waitForExit(), 0) << "telnet ends\n" << tty.capture();
}

}  // namespace
