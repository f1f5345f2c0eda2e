// The door as the telnet end of a raw telnet line (ZANDROFT_TELNET=yes): a 255 in a list line and
// in the caller's keys, and a client's negotiation cut across its writes, in a whole session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "dialogue.h"
#include "door_process.h"
#include "door_screens.h"
#include "node_fixture.h"

using namespace std::string_literals;

namespace {

using screens::cyan;

// The caller's line named as a port or as the sysop's line setting.
class RawTelnet : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Named, RawTelnet, ::testing::Values("ZANDROFT_COM1=stdio", "ZANDROFT_LINE=stdio"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(9, 4);
                         });

TEST_P(RawTelnet, A255InTheListAndInTheKeysCrossesTheLineEscaped) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                     "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=40"}));
    node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "",
                                 "30", "1", "", "3600", "60", "GR", "0"}));
    const std::string board = "212-555-0001  Caf\xff Board                    NY";
    node.write("boards.txt", "BOARD LIST\r\n---\r\n" + board + "\r\n212-555-0002  Other Board  NY\r\n");
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    DoorProcess door(node.path,
                     {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4", GetParam(), "ZANDROFT_TELNET=yes"},
                     pair[1]);
    ::close(pair[1]);
    CallerEnd caller(pair[0]);

    ASSERT_TRUE(caller.waitFor("Return to Test Board\r\n\r\n" + cyan + " Your choice: ")) << visible(caller.received);
    // A client's opening, in pieces that cut its commands apart, then "1" and Enter as CR NUL.
    for (const std::string& piece : {"\xff"s, "\xfd\x03\xff\xfb"s, "\x18\xff\xfa\x18\x00"s, "ANSI\xff"s, "\xf0\xff\xfd"s,
                                    "\x01" "1\r"s, "\0"s}) {
        caller.send(piece);
        usleep(30 * 1000);
    }
    ASSERT_TRUE(caller.waitFor("[M]  - Zandroft MAIN MENU")) << visible(caller.received);
    EXPECT_NE(caller.received.find("\xff\xfb\x03\xff\xfe\x18\xff\xfb\x01"), std::string::npos)
        << "SUPPRESS-GO-AHEAD and ECHO agreed, TERMINAL-TYPE refused: " << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{"k", "Key Word to search for: "}}));
    caller.received.clear();
    caller.send("caf\xff\xff\r\n");
    ASSERT_TRUE(caller.waitFor("[SPACE BAR] for menu")) << visible(caller.received);
    EXPECT_EQ(caller.received.rfind("caf\xff\xff", 0), 0u) << "the key word echoed: " << visible(caller.received);
    EXPECT_NE(caller.received.find(cyan + "212-555-0001  Caf\xff\xff Board"), std::string::npos)
        << visible(caller.received);
    EXPECT_EQ(caller.received.find("Other Board"), std::string::npos) << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{" ", "[M]  - Zandroft MAIN MENU"},
                               {"m", "Return to Test Board\r\n\r\n" + cyan + " Your choice: "},
                               listMenuAnswer("0\r", "")}));
    EXPECT_EQ(door.waitForExit(), 0);
    ::close(pair[0]);
}

}  // namespace
