// The sysop's log (ZANDROFT_LOG) and the shared configuration (ZANDROFT_CFG), on the real binary
// with the caller on a socket pair, as a Linux host hands it over on standard input and output.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "dialogue.h"
#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"

namespace {

// Runs the door binary in a node directory prepared for each test, plays the caller over a socket
// pair, and compares the log it leaves behind with the events expected of that session. A test
// writes the configuration, drop file and board list first, because the door reads them once it is
// running, then starts it, acts as caller or host, and waits for the exit. The log is read after
// that exit, when its last line is in place. One long session checks the full log from start to
// exit, a table of failure cases checks the reason given for each way out, and the last tests
// cover an unusable log, no log and a shared configuration.
std::string remoteDoorSys(const std::string& dataBits = "8") {
    return crlf({"COM1:", "2400", dataBits, "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "", "30",
                 "1", "", "3600", "60", "GR", "23"});
}

std::string configuration(const std::string& extra = "") {
    std::string text = crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                             "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=26", "LISTNAME=Gone",
                             "LISTFILE=GONE.TXT"});
    return text + extra;
}

// The state starts in column 26 on each board line, matching STATECOLUMN=26: twelve characters of
// number, two blanks, then the name padded to column 25. Two boards have area code 212 and two are
// in NY, the counts the session test expects.
const std::string boards = crlf({"BOARD LIST", "---", "212-555-0001  Alpha BBS  NY", "415-555-0002  Beta BBS   CA",
                                 "212-555-0003  Gamma BBS  NY"});

// The events of the log, each without its time stamp and process id. The stamp's form is
// checked on every line.
std::vector<std::string> events(const std::string& log) {
    // Group 1 is the event text after the stamp and the process id. The pattern must match the
    // whole line, so a line with anything before the stamp counts as unstamped.
    static const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d \[\d+\] (.*))");
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        // A line in the wrong form is kept under a prefix rather than dropped, so that it upsets
        // the comparison and shows in the failure message.
        found.push_back(std::regex_match(line, match, stamped) ? match[1].str() : "UNSTAMPED: " + line);
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// The door with its caller on one end of a socket pair; the test holds the other.
struct StdioDoor {
    // When the constructor returns, the door has been started and the test holds the caller's end.
    // The node's files must therefore be complete before a StdioDoor is made.
    StdioDoor(const NodeFixture& node, std::vector<std::string> extra = {}) {
        std::vector<std::string> environment = {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4",
                                                "ZANDROFT_COM1=stdio", "ZANDROFT_LOG=" + node.path + "/door.log"};
        // Extras go after the defaults. Tests that repeat a name, such as ZANDROFT_COM1 or
        // ZANDROFT_LOG, count on the later value winning.
        environment.insert(environment.end(), extra.begin(), extra.end());
        int pair[2];
        // Close-on-exec keeps a stray copy of the test's end out of the door. With such a copy
        // open in the door itself, closing the test's end would not read as a hang-up.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("socketpair");
        process = std::make_unique<DoorProcess>(node.path, environment, pair[1]);
        // The door has its own copy by now. If the test kept this one, the caller's end would not
        // see end of file when the door exits.
        close(pair[1]);
        caller = std::make_unique<CallerEnd>(pair[0]);
    }
    ~StdioDoor() {
        if (caller && caller->fd >= 0) close(caller->fd);
    }
    void hangUp() {
        // This is the last open copy of the caller's end, so the door reads end of file, which
        // stands for a lost carrier.
        close(caller->fd);
        // The mark keeps the destructor from closing the same number again, which by then could
        // belong to another file.
        caller->fd = -1;
    }
    // The list menu discards what came before its question; the answer follows it.
    void answerListMenu(const std::string& answer) {
        caller->waitFor(" Your choice: ");
        // The prompt can arrive before the door has finished discarding input. An answer sent at
        // once could be thrown away with it, and the test would then wait for a screen that does
        // not come.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Dropping the old text makes the next wait look at new output only. Otherwise a second
        // call could be satisfied by the earlier question and answer too soon.
        caller->received.clear();
        caller->send(answer);
    }
    std::unique_ptr<DoorProcess> process;
    std::unique_ptr<CallerEnd> caller;
};

TEST(SessionLog, AWholeSessionFromStartToExit) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", configuration());
    node.write("DOOR.SYS", remoteDoorSys());
    node.write("boards.txt", boards);
    StdioDoor door(node);
    CallerEnd& caller = *door.caller;

    door.answerListMenu("1\r");
    ASSERT_TRUE(plays(caller, {{"", "[M]  - Zandroft MAIN MENU"},
                               {"a", "search for: "},
                               {"212\r", "[SPACE BAR] for menu"},
                               {" ", "[M]  - Zandroft MAIN MENU"},
                               {"k", "search for: "},
                               {"nothing\r", "No matches found"},
                               {" ", "[M]  - Zandroft MAIN MENU"},
                               {"s", "search for: "},
                               {"ny\r", "[SPACE BAR] for menu"},
                               {" ", "[M]  - Zandroft MAIN MENU"}}));
    caller.send("m");
    door.answerListMenu("0\r");
    ASSERT_EQ(door.process->waitForExit(), 0);
    caller.drain(0.2);

    const std::vector<std::string> log = events(readWholeFile(node.path + "/door.log"));
    const std::string list = node.path + "/boards.txt";
    const std::regex expected[] = {
        std::regex("Zandroft 4\\.02 started in " + node.path),
        std::regex("configuration " + node.path + "/ZANDROFT\\.CFG read, 2 list\\(s\\)"),
        std::regex("session start: " + node.path + "/DOOR\\.SYS read, caller \"ANNE TESTER\", remote on COM1 \\(stdio\\), port speed "
                   "\"19200\", speed 2400, 60 minutes left \\(authorized until \\d\\d:\\d\\d\\), page length 23, "
                   "colour on"),
        std::regex("search of list 1 \"Boards\" \\(" + list + "\\), area code \"212\": 2 matching line\\(s\\), "
                   "\\d+\\.\\d{3} s reading, \\d+\\.\\d{3} s waiting for the caller"),
        std::regex("search of list 1 \"Boards\" \\(" + list + "\\), key word \"NOTHING\": 0 matching line\\(s\\), "
                   "\\d+\\.\\d{3} s reading, \\d+\\.\\d{3} s waiting for the caller"),
        // The two letters as searched, without the blank that ties them to a word's start.
        std::regex("search of list 1 \"Boards\" \\(" + list + "\\), state \"NY\": 2 matching line\\(s\\), "
                   "\\d+\\.\\d{3} s reading, \\d+\\.\\d{3} s waiting for the caller"),
        std::regex("way out: the caller left"),
        std::regex("exit, status 0"),
    };
    ASSERT_EQ(log.size(), std::size(expected)) << joined(log);
    for (std::size_t i = 0; i < log.size(); ++i) EXPECT_TRUE(std::regex_match(log[i], expected[i])) << log[i];
    // Nothing of the log reaches the caller.
    EXPECT_EQ(caller.received.find("way out"), std::string::npos) << visible(caller.received);
}

// The caller's waits at the paging prompts are logged apart from the time the search spent
// reading, so a slow list cannot hide behind a caller who reads slowly.
TEST(SessionLog, ASearchLogsItsReadingApartFromTheCallersWaits) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", configuration());
    node.write("DOOR.SYS", remoteDoorSys());
    std::string text = crlf({"BOARD LIST", "---"});
    for (int i = 0; i < 60; ++i) text += "212-555-" + std::to_string(1000 + i) + "  Board    NY\r\n";
    node.write("boards.txt", text);
    StdioDoor door(node);
    CallerEnd& caller = *door.caller;
    door.answerListMenu("1\r");
    ASSERT_TRUE(plays(caller, {{"", "[M]  - Zandroft MAIN MENU"}, {"a", "search for: "}, {"212\r", "[N]onstop: "}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    caller.received.clear();
    caller.send("c");
    ASSERT_TRUE(caller.waitFor("[N]onstop: ")) << visible(caller.received);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    caller.send("n");
    ASSERT_TRUE(caller.waitFor("[SPACE BAR] for menu")) << visible(caller.received);
    caller.send(" ");
    ASSERT_TRUE(caller.waitFor("MAIN MENU"));
    caller.send("m");
    door.answerListMenu("0\r");
    ASSERT_EQ(door.process->waitForExit(), 0);

    static const std::regex search(R"(search of .*: 60 matching line\(s\), (\d+\.\d{3}) s reading, (\d+\.\d{3}) s waiting for the caller)");
    const std::vector<std::string> log = events(readWholeFile(node.path + "/door.log"));
    std::smatch times;
    const auto logged = std::find_if(log.begin(), log.end(), [&](const std::string& line) { return std::regex_match(line, times, search); });
    ASSERT_NE(logged, log.end()) << joined(log);
    std::regex_match(*logged, times, search);
    EXPECT_LT(std::stod(times[1].str()), 0.5) << *logged;
    EXPECT_GE(std::stod(times[2].str()), 1.4) << *logged;
    EXPECT_LT(std::stod(times[2].str()), 5.0) << *logged;
}

// Everything a failure case may change: the node's files, the environment, and what the caller
// or the host does once the door runs.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // Runs after the default files are written and before the door starts, so it can replace or
    // remove them.
    std::function<void(const NodeFixture&)> prepare;
    // A function rather than a plain list, because the node directory is not known until the test
    // runs.
    std::function<std::vector<std::string>(const NodeFixture&)> environment;
    // Runs with the door already started. Unless the door ends by itself, this step has to bring
    // the end about, or the wait for the exit runs out.
    std::function<void(StdioDoor&)> act;
    // Events that must follow one another in the log, the last one the way out; {node} stands
    // for the node directory, {seconds} for a time such as 0.012.
    std::vector<std::string> events;
};

std::string withNode(std::string text, const NodeFixture& node) {
    // The search starts again from the front after each replacement. That ends because the path
    // put in does not itself contain the mark, whose length is the 6 below.
    for (std::size_t at = text.find("{node}"); at != std::string::npos; at = text.find("{node}", at))
        text.replace(at, 6, node.path);
    return text;
}

// Each {seconds} of `wanted` stands for a time such as 0.012; the rest is matched as written.
bool sameEvent(const std::string& logged, const std::string& wanted) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern;
    std::size_t from = 0;
    for (std::size_t at = wanted.find("{seconds}"); ; at = wanted.find("{seconds}", from)) {
        pattern += std::regex_replace(wanted.substr(from, at == std::string::npos ? std::string::npos : at - from),
                                      special, "\\$&");
        if (at == std::string::npos) break;
        pattern += R"(\d+\.\d{3})";
        from = at + 9;
    }
    return std::regex_match(logged, std::regex(pattern));
}

std::vector<std::string> noEnvironment(const NodeFixture&) { return {}; }
void nothing(StdioDoor&) {}
// Points the port at a path that does not exist, in place of the socket pair.
std::vector<std::string> missingPort(const NodeFixture& node) { return {"ZANDROFT_COM1=" + node.path + "/no-tty"}; }

void signalAtTheListMenu(StdioDoor& door, int signo) {
    // Waiting for the question puts the signal after start-up, when the door is waiting for the
    // caller.
    door.caller->waitFor(" Your choice: ");
    door.process->signal(signo);
}

// More New York boards than a page of 23 lines holds, so that the search waits at the paging
// prompt.
void longList(const NodeFixture& node) {
    std::string text = crlf({"BOARD LIST", "---"});
    // All 40 boards match area code 212, and numbers from 1000 to 1039 keep the lines equally
    // long.
    for (int i = 0; i < 40; ++i) text += "212-555-" + std::to_string(1000 + i) + "  Board    NY\r\n";
    node.write("boards.txt", text);
}

void atThePagingPrompt(StdioDoor& door) {
    door.answerListMenu("1\r");
    door.caller->waitFor("MAIN MENU");
    door.caller->send("a");
    door.caller->waitFor("search for: ");
    door.caller->send("212\r");
    // This prompt shows that the page is full and the search is still open, so whatever ends the
    // session now cuts the search short.
    door.caller->waitFor("[N]onstop: ");
}

const std::string searchCutShort =
    "search of list 1 \"Boards\" ({node}/boards.txt), area code \"212\": 22 matching line(s), {seconds} s reading, "
    "{seconds} s waiting for the caller, cut short";

// Gives midnight at the start of the current local day, a time already past when the door reads
// it, so the session has expired from the outset.
std::string todayStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Month, day and year with their slashes take 8 characters and the terminator, so the buffer
    // has room to spare.
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%y", &local);
    return std::string(text) + " 00:00";
}

std::string callInfo(const std::string& stamp) {
    std::vector<std::string> lines(34);
    lines[0] = "ANNE TESTER";
    lines[1] = "2400";
    lines[3] = "30";
    lines[4] = "60";
    lines[5] = "GR";
    lines[22] = "23";
    lines[26] = "8";
    lines[27] = "COM1";
    lines[28] = "COM1";
    lines[30] = "19200";
    lines[33] = stamp;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// GoogleTest finds this by the type of its argument and prints the case name instead of the raw
// bytes of the structure.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureLog : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureLog, NamesWhatFailedThenTheExit) {
    const FailureCase& c = GetParam();
    NodeFixture node;
    node.write("ZANDROFT.CFG", configuration());
    node.write("DOOR.SYS", remoteDoorSys());
    node.write("boards.txt", boards);
    // Must follow the three default files, or they would overwrite what the case has changed.
    c.prepare(node);
    StdioDoor door(node, c.environment(node));
    c.act(door);
    // Failures too are expected to end with status 0; only the log tells them apart.
    ASSERT_EQ(door.process->waitForExit(20), 0);

    const std::vector<std::string> log = events(readWholeFile(node.path + "/door.log"));
    // Makes the calls to back() and the subtraction of 2 below valid, since an empty log would
    // break both.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "exit, status 0") << joined(log);
    // The expected events in order, the way out right before the exit.
    std::size_t at = 0;
    // `at` stays on the line that matched, and other events may lie between two expected ones.
    // Events in a case must therefore differ, or one line would satisfy both.
    for (const std::string& event : c.events) {
        const std::string wanted = withNode(event, node);
        while (at < log.size() && !sameEvent(log[at], wanted)) ++at;
        ASSERT_LT(at, log.size()) << "missing: " << wanted << "\nin:\n" << joined(log);
    }
    // With 8 lines in the log, the last expected event must be at index 6, directly before the
    // exit at index 7.
    EXPECT_EQ(at, log.size() - 2) << joined(log);
}

const FailureCase failureCases[] = {
    {"ConfigurationMissing", [](const NodeFixture& n) { n.remove("ZANDROFT.CFG"); }, noEnvironment, nothing,
     {"way out: start-up failed, configuration file missing: no ZANDROFT.CFG in {node}; ZANDROFT_CFG can name a "
      "configuration file elsewhere"}},
    {"ListPathInTheWrongFormat",
     [](const NodeFixture& n) { n.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=\\LISTS\\"})); },
     noEnvironment, nothing,
     {"way out: start-up failed, configuration file in wrong format: LISTPATH=\\LISTS\\ on line 2 of "
      "{node}/ZANDROFT.CFG: not a drive, a colon and a backslash"}},
    {"DropFileMissing", [](const NodeFixture& n) { n.remove("DOOR.SYS"); }, noEnvironment, nothing,
     {"way out: start-up failed, drop file missing: neither DOOR.SYS nor CALLINFO.BBS in {node}"}},
    {"OverflowInTheConfiguration",
     [](const NodeFixture& n) { n.write("ZANDROFT.CFG", configuration(crlf({"HEADERLINES=99999"}))); },
     noEnvironment, nothing,
     {"way out: error 6 (overflow): HEADERLINES=99999 on line 11 of {node}/ZANDROFT.CFG: the value does not fit "
      "-32768 to 32767"}},
    {"OverflowInTheDropFile", [](const NodeFixture& n) { n.write("DOOR.SYS", remoteDoorSys("99999")); },
     noEnvironment, nothing,
     {"way out: error 6 (overflow): line 3 of DOOR.SYS, \"99999\": the value does not fit its field"}},
    {"ListUnavailable", [](const NodeFixture&) {}, noEnvironment,
     [](StdioDoor& door) {
         door.answerListMenu("2\r");
         door.caller->waitFor("unavailable");
         door.answerListMenu("0\r");
     },
     {"list 2 \"Gone\" unavailable: nothing matches C:\\GONE.TXT ({node}/GONE.TXT)", "way out: the caller left"}},
    // A folder that cannot be read is named with the system's reason (here a file where the
    // folder should be, which holds for root as well).
    {"ListFolderCannotBeRead",
     [](const NodeFixture& n) { n.write("ZANDROFT.CFG", configuration(crlf({"LISTNAME=Deep", "LISTFILE=BOARDS.TXT\\A.TXT"}))); },
     noEnvironment,
     [](StdioDoor& door) {
         door.answerListMenu("3\r");
         door.caller->waitFor("unavailable");
         door.answerListMenu("0\r");
     },
     {"list 3 \"Deep\" unavailable: nothing matches C:\\BOARDS.TXT\\A.TXT ({node}/boards.txt/A.TXT): the folder "
      "cannot be read: {node}/boards.txt: Not a directory",
      "way out: the caller left"}},
    {"ListFailsToOpen",
     [](const NodeFixture& n) {
         n.remove("boards.txt");
         std::filesystem::create_directory(n.path + "/boards.txt");
     },
     noEnvironment,
     [](StdioDoor& door) {
         door.answerListMenu("1\r");
         door.caller->waitFor("MAIN MENU");
         door.caller->send("k");
         door.caller->waitFor("search for: ");
         door.caller->send("x\r");
         door.caller->waitFor(" Unable to find the list you selected.");
         door.answerListMenu("0\r");
     },
     {"list 1 \"Boards\" failed to open: error 75 (path or file access error): {node}/boards.txt: Is a directory",
      "way out: the caller left"}},
    {"ListWithoutAFile", [](const NodeFixture& n) { n.write("ZANDROFT.CFG", configuration(crlf({"LISTNAME=Empty"}))); },
     noEnvironment,
     [](StdioDoor& door) {
         door.answerListMenu("3\r");
         door.answerListMenu("0\r");
     },
     {"list 3 \"Empty\" has no LISTFILE=: the list menu is shown again", "way out: the caller left"}},
    {"SearchCutShortByAHangUp", longList, noEnvironment,
     [](StdioDoor& door) {
         atThePagingPrompt(door);
         door.hangUp();
     },
     {searchCutShort, "way out: carrier lost"}},
    {"SearchCutShortByASignal", longList, noEnvironment,
     [](StdioDoor& door) {
         atThePagingPrompt(door);
         door.process->signal(SIGTERM);
     },
     {searchCutShort, "way out: signal SIGTERM"}},
    {"PortWillNotOpen", [](const NodeFixture&) {}, missingPort, nothing,
     {"way out: the port would not open: Unable to open COM1 ({node}/no-tty): No such file or directory"}},
    {"FossilFailure", [](const NodeFixture& n) { n.write("ZANDROFT.CFG", configuration(crlf({"FOSSIL=Y"}))); },
     missingPort, nothing,
     {"way out: start-up failed, FOSSIL port not initialized: no answer from the FOSSIL driver for COM1 "
      "({node}/no-tty) (it gave 0, not 6484)"}},
    {"CarrierLost", [](const NodeFixture&) {}, noEnvironment,
     [](StdioDoor& door) {
         door.caller->waitFor(" Your choice: ");
         door.hangUp();
     },
     {"way out: carrier lost"}},
    {"TimeExpired",
     [](const NodeFixture& n) {
         n.remove("DOOR.SYS");
         n.write("CALLINFO.BBS", callInfo(todayStamp()));
     },
     noEnvironment, [](StdioDoor& door) { door.answerListMenu("9\r"); },
     {"way out: time expired (authorized until " + todayStamp() + ")"}},
    {"Sigterm", [](const NodeFixture&) {}, noEnvironment, [](StdioDoor& d) { signalAtTheListMenu(d, SIGTERM); },
     {"way out: signal SIGTERM"}},
    {"Sigint", [](const NodeFixture&) {}, noEnvironment, [](StdioDoor& d) { signalAtTheListMenu(d, SIGINT); },
     {"way out: signal SIGINT (Ctrl-C)"}},
    {"Sigquit", [](const NodeFixture&) {}, noEnvironment, [](StdioDoor& d) { signalAtTheListMenu(d, SIGQUIT); },
     {"way out: signal SIGQUIT (Ctrl-\\)"}},
    {"SighupWithAPortIsACarrierLoss", [](const NodeFixture&) {}, noEnvironment,
     [](StdioDoor& d) { signalAtTheListMenu(d, SIGHUP); }, {"way out: carrier lost (hang-up signal)"}},
};

INSTANTIATE_TEST_SUITE_P(EachKind, FailureLog, ::testing::ValuesIn(failureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(SessionLog, ALogThatCannotBeOpenedLeavesTheSessionRunning) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", configuration());
    node.write("DOOR.SYS", remoteDoorSys());
    node.write("boards.txt", boards);
    // A FIFO with no reader cannot simply be opened for writing: a blocking open would hang the
    // door, and a non-blocking one fails. The session must go on regardless.
    const std::string fifo = node.path + "/log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    StdioDoor door(node, {"ZANDROFT_LOG=" + fifo});
    door.answerListMenu("0\r");
    ASSERT_TRUE(door.caller->waitFor("  Returning to main menu.")) << visible(door.caller->received);
    EXPECT_EQ(door.process->waitForExit(), 0);
    EXPECT_EQ(door.caller->received.find("ZANDROFT_LOG"), std::string::npos) << visible(door.caller->received);
}

// A disk that fills up in the middle of a line, played by a file size limit the door inherits: the
// line is cut, nothing follows it in that session, and the next session's first line starts on a
// line of its own instead of joining the cut one.
TEST(SessionLog, ALineCutByAFullDiskIsNeverJoinedToTheNext) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", configuration());
    node.write("DOOR.SYS", remoteDoorSys());
    node.write("boards.txt", boards);
    const std::string earlier = "an earlier node's line\n";
    node.write("door.log", earlier);
    constexpr rlim_t room = 30;
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const rlimit full{earlier.size() + room, unlimited.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    std::optional<StdioDoor> cut(std::in_place, node);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    cut->answerListMenu("0\r");
    ASSERT_TRUE(cut->caller->waitFor("  Returning to main menu.")) << visible(cut->caller->received);
    EXPECT_EQ(cut->process->waitForExit(), 0);
    const std::string afterCut = readWholeFile(node.path + "/door.log");
    EXPECT_EQ(afterCut.size(), earlier.size() + room) << afterCut;
    cut.reset();

    StdioDoor next(node);
    next.answerListMenu("0\r");
    EXPECT_EQ(next.process->waitForExit(), 0);
    const std::string log = readWholeFile(node.path + "/door.log");
    ASSERT_EQ(log.substr(0, afterCut.size() + 1), afterCut + "\n") << log;
    const std::vector<std::string> lines = events(log.substr(afterCut.size() + 1));
    ASSERT_FALSE(lines.empty()) << log;
    EXPECT_TRUE(lines.front().starts_with("Zandroft 4.02 started in ")) << joined(lines);
    EXPECT_EQ(lines.back(), "exit, status 0") << joined(lines);
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("UNSTAMPED")) << joined(lines);
}

TEST(SessionLog, WithoutZandroftLogNothingIsWritten) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", configuration(crlf({"HEADERLINES=99999"})));  // an error, the most there is to say
    node.write("DOOR.SYS", remoteDoorSys());
    const auto before = std::distance(std::filesystem::directory_iterator(node.path), {});
    // Removes a setting the door could inherit from the shell that runs the tests. StdioDoor is
    // not used here because it sets a log itself.
    unsetenv("ZANDROFT_LOG");
    DoorProcess door(node.path, {"ZANDROFT_DRIVE_C=" + node.path});
    ASSERT_EQ(door.waitForExit(), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(node.path), {}), before);
}

TEST(SharedConfiguration, ZandroftCfgNamesAFileOutsideTheNodeDirectory) {
    NodeFixture node;
    NodeFixture shared;
    node.write("ZANDROFT.CFG", configuration());  // the node's own copy is passed over
    shared.write("all-nodes.cfg", crlf({"BBSNAME=Shared Board", "LISTPATH=C:\\", "LISTNAME=Shared boards",
                                        "LISTFILE=BOARDS.TXT"}));
    node.write("DOOR.SYS", remoteDoorSys());
    StdioDoor door(node, {"ZANDROFT_CFG=" + shared.path + "/all-nodes.cfg"});
    ASSERT_TRUE(door.caller->waitFor(" Your choice: ")) << visible(door.caller->received);
    EXPECT_NE(door.caller->received.find("Shared boards"), std::string::npos) << visible(door.caller->received);
    EXPECT_NE(door.caller->received.find("Return to Shared Board"), std::string::npos);
    door.answerListMenu("0\r");
    EXPECT_EQ(door.process->waitForExit(), 0);
    const std::vector<std::string> log = events(readWholeFile(node.path + "/door.log"));
    ASSERT_GE(log.size(), 2u);
    // Index 0 is the start line. One list, where the node's own file has two, confirms which
    // configuration was read.
    EXPECT_EQ(log[1], "configuration " + shared.path + "/all-nodes.cfg read, 1 list(s)");
}

}  // namespace
