// A whole session, byte for byte, on every way a host hands the door its caller (named by the
// sysop's ZANDROFT_LINE, or by DOOR32.SYS alone): the same screens reach the caller whichever
// way, the keys come back the same, the caller's leaving is the way out, and the host's
// descriptors are as found.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogue.h"
#include "door_process.h"
#include "door_screens.h"
#include "fakes/shell.h"
#include "line_host.h"
#include "node_fixture.h"

namespace {

using namespace screens;

// Builds both the list file and the expected screens, so the two cannot drift apart. For 7 it
// gives "212-555-0007  Board 0007  NY".
std::string boardLine(int i) {
    char line[80];
    std::snprintf(line, sizeof line, "212-555-%04d  Board %04d  NY", i, i);
    return line;
}

class LineSession : public ::testing::TestWithParam<LineWay> {};

// Each way becomes a test of its own, such as
// EveryWay/LineSession.CarriesEveryByteBothWays/PtyStdio.
INSTANTIATE_TEST_SUITE_P(EveryWay, LineSession, ::testing::ValuesIn(everyLineWay),
                         [](const ::testing::TestParamInfo<LineWay>& param) { return wayName(param.param); });

TEST_P(LineSession, CarriesEveryByteBothWays) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                     "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=26"}));
    std::string list = "BOARD LIST\r\n---\r\n";
    for (int i = 1; i <= 25; ++i) list += boardLine(i) + "\r\n";
    // The last line has another area code: the search for 212 must leave it out, and the exact
    // comparison of the final page would show it.
    node.write("boards.txt", list + "415-555-0100  Bay Modem Works  CA\r\n");

    LineHost host(GetParam(), node.path);
    // Where a setting names the line, the drop file says local: the setting makes it remote.
    host.writeDropFile(node, "23");
    // Taken before the door starts, as the state to compare with after its exit.
    const LineState found = host.doorSide();
    DoorProcess door(node.path, host.doorEnvironment(), host.doorStdio());
    ASSERT_TRUE(host.reach()) << "the door is on its line";
    CallerEnd caller(host.readFd(), host.writeFd());
    const std::string enter = host.enter();

    ASSERT_TRUE(caller.waitFor(" Your choice: ")) << visible(caller.received);
    const std::string greeting = "\f" + cyan + " Welcome, ANNE, to " + white + "Zandroft" + crLf + cyan + " Version 4.02";
    ASSERT_EQ(caller.received.substr(0, greeting.size()), greeting) << visible(caller.received);
    // The identification is located by the blank lines around it and its text is not compared.
    // Each +4 steps over the two line ends of a blank line, and everything from there to the end
    // must be the list menu, with nothing after it.
    const std::size_t identification = caller.received.find(crLf + crLf + cyan + " ");
    ASSERT_NE(identification, std::string::npos) << visible(caller.received);
    const std::size_t afterIdentification = caller.received.find(crLf + crLf, identification + 4);
    ASSERT_NE(afterIdentification, std::string::npos) << visible(caller.received);
    EXPECT_EQ(caller.received.substr(afterIdentification + 4), listMenuBytes(cyan, white, yellow))
        << visible(caller.received);

    ASSERT_TRUE(plays(caller, {listMenuAnswer("1" + enter, " Your choice: ")}));
    EXPECT_EQ(caller.received, "1" + crLf + modeMenuBytes(cyan, green)) << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{"a", "search for: "}}));
    EXPECT_EQ(caller.received, crLf + crLf + green + " Press [enter] for previous menu, or" + crLf + green +
                                   " Enter 3 DIGIT AREA CODE to search for: ")
        << visible(caller.received);
    // A key taken back on the way, then a page of 23: the header and its blank line, 22 boards.
    ASSERT_TRUE(plays(caller, {{"21\x7f" "12" + enter, "[N]onstop: "}}));
    // The echo of the keys above: 21, one character rubbed out, then 12, which leaves 212. The
    // literal is split there because \x7f would otherwise swallow the digits that follow it.
    std::string page = "21" + erase(1) + "12" + crLf + crLf + cyan + "BOARD LIST" + crLf + crLf;
    for (int i = 1; i <= 22; ++i) page += cyan + boardLine(i) + crLf;
    EXPECT_EQ(caller.received, page + yellow + " [C]ontinue, [S]top, [N]onstop: ") << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{"x", "[SPACE BAR] for menu"}}));
    // An x is none of the offered letters, yet the search goes on with the next boards. The prompt
    // is 32 characters long and the echoed X makes 33 to erase.
    std::string rest = "X" + erase(33);
    for (int i = 23; i <= 25; ++i) rest += cyan + boardLine(i) + crLf;
    EXPECT_EQ(caller.received, rest + crLf + green + "  End of search - [SPACE BAR] for menu")
        << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{"q ", " Your choice: "}}));
    // The q leaves no echo: the first bytes back are the erasing of the end message, which the
    // space brings about.
    EXPECT_EQ(caller.received, erase(39) + modeMenuBytes(cyan, green)) << visible(caller.received);
    ASSERT_TRUE(plays(caller, {{"m", "Return to Test Board" + crLf + crLf + cyan + " Your choice: "}}));
    EXPECT_EQ(caller.received, "\f" + listMenuBytes(cyan, white, yellow)) << visible(caller.received);

    ASSERT_TRUE(plays(caller, {listMenuAnswer("0" + enter, "")}));
    // The last turn waits for no text, so the exit is awaited first and the drain then collects
    // what the door sent on its way out.
    EXPECT_EQ(door.waitForExit(), 0);
    caller.drain(0.2);
    EXPECT_EQ(caller.received, "0" + crLf + crLf + green + "  Returning to main menu." + crLf + crLf)
        << visible(caller.received);
    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find("remote on " + host.lineInWords() + ", "), std::string::npos) << log;
    EXPECT_NE(log.find("way out: the caller left\n"), std::string::npos) << log;
    // Where the door connects by itself the host handed it nothing, and there is no descriptor to
    // compare.
    if (host.handsDescriptors()) {
        const LineState after = host.doorSide();
        EXPECT_EQ(after, found) << "found " << describe(found) << "; after the exit " << describe(after);
    }
}

}  // namespace
