// Files saved by a Windows editor that begin with a UTF-8 byte-order mark, on the real binary: the
// caller on a socket pair (the host's stdio), checked byte for byte where the first line shows.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "dialogue.h"
#include "door_process.h"
#include "node_fixture.h"

namespace {

const std::string mark = "\xEF\xBB\xBF";

// Each file's first line is one the session needs: the board's name, the caller's port, the
// list's header that the caller is shown.
TEST(ByteOrderMark, ConfigurationDropFileAndListReadFromTheirFirstLine) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", mark + crlf({"BBSNAME=Marked Board", "LISTPATH=C:\\", "LISTNAME=Boards",
                                            "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---",
                                            "AREACOLUMN=1", "STATECOLUMN=26"}));
    node.write("DOOR.SYS", mark + crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN",
                                        "", "", "", "30", "1", "", "3600", "60", "NG", "0"}));
    node.write("BOARDS.TXT", mark + crlf({"BOARD LIST", "a preamble line", "---", "212-555-0001  Apple Core    NY"}));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    DoorProcess door(node.path,
                     {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio"}, pair[1]);
    close(pair[1]);
    CallerEnd caller(pair[0]);

    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    EXPECT_NE(caller.received.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << visible(caller.received);
    EXPECT_NE(caller.received.find("            [ 0] - Return to Marked Board\r\n\r\n Your choice: "),
              std::string::npos)
        << visible(caller.received);

    ASSERT_TRUE(plays(caller, {listMenuAnswer("1\r", "[M]  - Zandroft MAIN MENU"),
                               {"a", "AREA CODE to search for: "},
                               {"212\r", "[SPACE BAR] for menu"}}));
    EXPECT_EQ(caller.received, "212\r\n\r\nBOARD LIST\r\n\r\n212-555-0001  Apple Core    NY\r\n"
                               "\r\n  End of search - [SPACE BAR] for menu")
        << visible(caller.received);

    ASSERT_TRUE(plays(caller, {{" ", "[M]  - Zandroft MAIN MENU"},
                               {"m", "Return to Marked Board\r\n\r\n Your choice: "},
                               listMenuAnswer("0\r", "")}));
    EXPECT_EQ(door.waitForExit(), 0);
    close(pair[0]);
}

}  // namespace
