// What the real binary puts on the caller's line during a long search: every byte, in pieces far
// larger than a line, as the door's own count (ZANDROFT_LINE_COUNTS) shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "dialogue.h"
#include "door_process.h"
#include "door_screens.h"
#include "node_fixture.h"

namespace {

using screens::cyan;

// The phone number keeps four digits by wrapping at 10000 while the board number runs on, so no
// two of the 20000 lines are alike: 12345 gives "212-555-2345  Board 12345". Each line has 50
// characters, well within the buffer.
std::string boardLine(int i) {
    char line[80];
    std::snprintf(line, sizeof line, "212-555-%04d  Board %05d  Modem City           NY", i % 10000, i);
    return line;
}

TEST(CallerOutput, ALongSearchReachesTheCallerWholeInFewLargeWrites) {
    constexpr int boards = 20000;
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                     "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=40"}));
    // GR makes the door send the colour codes expected below, and the closing 0, the page length,
    // keeps paging prompts from breaking up the search.
    node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "",
                                 "30", "1", "", "3600", "60", "GR", "0"}));
    std::string list = "BOARD LIST\r\n---\r\n";
    // The reply opens with the echo of the typed key word; the "---" line of the list is not shown
    // to the caller.
    std::string expected = "board\r\n\r\n" + cyan + "BOARD LIST\r\n\r\n";
    for (int i = 1; i <= boards; ++i) {
        list += boardLine(i) + "\r\n";
        expected += cyan + boardLine(i) + "\r\n";
    }
    node.write("boards.txt", list);
    // Standard error goes to a file, which takes any amount without a reader and can be read once
    // the door has ended.
    const std::string errName = node.path + "/stderr.txt";
    const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    DoorProcess door(node.path,
                     {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio",
                      "ZANDROFT_LINE_COUNTS=1"},
                     pair[1], err);
    ::close(pair[1]);
    ::close(err);
    CallerEnd caller(pair[0]);

    ASSERT_TRUE(caller.waitFor("Return to Test Board\r\n\r\n" + cyan + " Your choice: ")) << visible(caller.received);
    ASSERT_TRUE(plays(caller, {listMenuAnswer("1\r", "[M]  - Zandroft MAIN MENU"), {"k", "Key Word to search for: "}}));
    // Emptied here so that the echo of "board" stands at offset 0, where the comparison starts.
    caller.received.clear();
    caller.send("board\r");
    ASSERT_TRUE(caller.waitFor("[SPACE BAR] for menu")) << visible(caller.received.substr(0, 200));
    // Only the front is compared, as the prompt follows the lines. EXPECT_TRUE keeps a mismatch
    // from printing two strings of over a megabyte.
    EXPECT_TRUE(caller.received.compare(0, expected.size(), expected) == 0) << "the search's lines, byte for byte";
    // Taken now, because the next turn that sends clears `received`.
    const std::size_t searchBytes = caller.received.size();
    ASSERT_TRUE(plays(caller, {{" ", "[M]  - Zandroft MAIN MENU"},
                               {"m", "Return to Test Board\r\n\r\n" + cyan + " Your choice: "},
                               listMenuAnswer("0\r", "")}));
    EXPECT_EQ(door.waitForExit(), 0);
    caller.drain(0.2);
    ::close(pair[0]);

    std::ifstream in(errName);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned long long sent = 0, writes = 0;
    const std::size_t at = report.find("caller line: ");
    ASSERT_NE(at, std::string::npos) << report;
    ASSERT_EQ(std::sscanf(report.c_str() + at, "caller line: %llu bytes sent in %llu writes", &sent, &writes), 2)
        << report;
    // The door counts the whole session, menus included, so its total must exceed the search
    // alone. The board lines make up at least 20000 * 52 = 1,040,000 bytes, which puts the limit
    // below at 253 writes or more, far under one write for each line.
    EXPECT_GT(sent, searchBytes);
    // A write for each text would be three for every board; gathered, the whole session's output
    // takes a few dozen, one for each prompt and one for every 64 KiB.
    EXPECT_LT(writes, sent / 4096) << sent << " bytes in " << writes << " writes";
}

}  // namespace
