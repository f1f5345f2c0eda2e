// Text files as editors other than DOS ones save them, on the real binary: the caller on a socket
// pair (the host's stdio), checked byte for byte where the files' first lines show.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dialogue.h"
#include "door_process.h"
#include "node_fixture.h"

namespace {

// How every file of the node was saved: the bytes before its first line and its line ends.
struct SavedAs {
    const char* what;
    std::string start;
    std::string lineEnd;
};

void PrintTo(const SavedAs& saved, std::ostream* os) { *os << saved.what; }

std::string joined(std::initializer_list<std::string> lines, const std::string& lineEnd) {
    std::string all;
    for (const std::string& line : lines) all += line + lineEnd;
    return all;
}

class SavedTextFiles : public testing::TestWithParam<SavedAs> {};

// Each file's first line is one the session needs: the board's name, the caller's port, the
// list's header that the caller is shown.
TEST_P(SavedTextFiles, ConfigurationDropFileAndListAreSearchedAsDosOnes) {
    const SavedAs& saved = GetParam();
    NodeFixture node;
    node.write("ZANDROFT.CFG", saved.start + joined({"BBSNAME=Linux Board", "LISTPATH=C:\\", "LISTNAME=Boards",
                                                     "LISTFILE=BOARDS.TXT", "HEADERLINES=2", "STARTMARK=---",
                                                     "AREACOLUMN=1", "STATECOLUMN=26", "LISTNAME=Second list",
                                                     "LISTFILE=BOARDS.TXT"},
                                                    saved.lineEnd));
    // Mixed, as some hosts write it: CR LF up to the name, the file's own line ends after it.
    node.write("DOOR.SYS", saved.start +
                               joined({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER"}, "\r\n") +
                               joined({"TOWN", "", "", "", "30", "1", "", "3600", "60", "NG", "0"}, saved.lineEnd));
    node.write("boards.txt", saved.start + joined({"BOARD LIST", "", "a preamble line", "---",
                                                   "212-555-0001  Apple Core    NY", "",
                                                   "415-555-0002  Bay Modem     CA", "503-555-0003  apple tree    OR"},
                                                  saved.lineEnd));
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    DoorProcess door(node.path,
                     {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio"}, pair[1]);
    close(pair[1]);
    CallerEnd caller(pair[0]);

    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    EXPECT_NE(caller.received.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << visible(caller.received);
    const std::string menu = "            [ 1] - Boards\r\n\r\n            [ 2] - Second list\r\n\r\n\r\n"
                             "            [ 0] - Return to Linux Board\r\n\r\n Your choice: ";
    EXPECT_NE(caller.received.find(menu), std::string::npos) << visible(caller.received);

    ASSERT_TRUE(plays(caller, {listMenuAnswer("1\r", "[M]  - Zandroft MAIN MENU"),
                               {"k", "Key Word to search for: "},
                               {"apple\r", "[SPACE BAR] for menu"}}));
    EXPECT_EQ(caller.received, "apple\r\n\r\nBOARD LIST\r\n\r\n\r\n212-555-0001  Apple Core    NY\r\n"
                               "503-555-0003  apple tree    OR\r\n\r\n  End of search - [SPACE BAR] for menu")
        << visible(caller.received);

    ASSERT_TRUE(plays(caller, {{" ", "[M]  - Zandroft MAIN MENU"},
                               {"m", "Return to Linux Board\r\n\r\n Your choice: "},
                               listMenuAnswer("0\r", "")}));
    EXPECT_EQ(door.waitForExit(), 0);
    close(pair[0]);
}

// A test name for each way of saving.
std::string nameOf(const testing::TestParamInfo<SavedAs>& saved) {
    std::string name;
    for (const char* c = saved.param.what; *c != 0; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Editors, SavedTextFiles,
                         testing::Values(SavedAs{"Linux line ends", "", "\n"},
                                         SavedAs{"Windows byte-order mark", "\xEF\xBB\xBF", "\r\n"},
                                         SavedAs{"byte-order mark and Linux line ends", "\xEF\xBB\xBF", "\n"}),
                         nameOf);

}  // namespace
