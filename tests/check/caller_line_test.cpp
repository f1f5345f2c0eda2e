// zandroft-check on the caller's line: DOOR32.SYS as each host writes it, ZANDROFT_LINE and
// ZANDROFT_TELNET, and which of the drop file and the setting wins where they disagree.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "check/check_node.h"
#include "check/check_run.h"

namespace {

// A DOOR32.SYS with the given first two lines, the rest as a host writes them.
std::string door32(const std::string& commType, const std::string& handle, const std::string& end = "\n") {
    // The eleven lines are, in order, comm type, handle, speed, host software, user record,
    // caller's name, alias, security, minutes left, emulation and node number. Other tests rely on
    // these values and this order: Door32Report expects them field by field and swaps the
    // emulation by finding the file's tail.
    std::string bytes;
    // The end is added after every line, the last one too, so a file made with CR LF holds eleven
    // of them, which is the "11 CR LF" the report test looks for.
    for (const std::string& line : {commType, handle, std::string("38400"), std::string("Synchronet 3.22"),
                                    std::string("7"), std::string("Mary Ann Smith"), std::string("maryann"),
                                    std::string("50"), std::string("60"), std::string("1"), std::string("3")})
        bytes += line + end;
    return bytes;
}

// The node's DOOR.SYS replaced by a DOOR32.SYS under the given name.
std::function<void(Node&)> withDoor32(const std::string& commType, const std::string& handle,
                                      const std::string& name = "DOOR32.SYS", const std::string& end = "\n") {
    // Captured by value: the function is kept in a table row and called long after the arguments
    // of withDoor32 are gone, so a capture by reference would dangle.
    return [=](Node& n) {
        n.dropFile.clear();
        n.dir.write(name, door32(commType, handle, end));
    };
}

// The node's own DOOR.SYS is that of a local caller, as the row that leaves the node untouched
// expects. A port name in its first line makes the caller remote, and nothing else in the file
// changes.
std::function<void(Node&)> remoteDoorSys() {
    return [](Node& n) { n.dropFile[0] = "COM1:"; };
}

// One finding the report must hold. The test picks it out by the first text followed by a colon,
// then wants every text somewhere in that same finding, so the texts may be any pieces of it in
// any order.
struct ExpectedFinding {
    const char* kind;                // "PROBLEM" or "NOTE"
    std::vector<std::string> texts;  // the first is its name; each is held by it
};

// One scenario and what the report must say of it. Fields are matched by a part of their value,
// while findings are complete: an empty list states that the report has none. A field the row does
// not list is not looked at, so a label that must be missing has to stand in absent.
struct LineRow {
    // Also the source of the test's name, so it must stay distinct from the other rows' names
    // after every character that is no letter or digit has become an underscore.
    const char* name;
    // Applied to a fresh Node before the run; it changes the drop file only, as the environment
    // comes from the next member.
    std::function<void(Node&)> node;
    std::vector<std::string> environment;
    std::vector<std::pair<std::string, std::string>> fields;  // label, a text its value holds
    std::vector<ExpectedFinding> findings;                    // every finding of the report
    // 1 in the rows that expect a PROBLEM, 0 in those with a NOTE or no finding: a note alone does
    // not make the check fail.
    int status;
    std::vector<std::string> absent = {};  // labels the report must not have
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing row would be shown as a dump of the struct's bytes.
void PrintTo(const LineRow& row, std::ostream* os) { *os << row.name; }

// This text and the ones after it must stay above lineRows: objects at namespace scope are
// initialised in the order of their definitions within a file, and the table copies these strings
// as it is built.
const std::string lineUnset = "(unset): the drop file and the port settings below name the caller's line";
// Expected for a variable set to nothing as well as for one not set at all: the last row gives an
// empty ZANDROFT_TELNET and wants this same text.
const std::string telnetOff = "off (ZANDROFT_TELNET unset): the host speaks telnet";
// A value only has to contain this text, so it serves both where no port variable is set and where
// the report goes on to list those that are, as in the row that appends "; set here:
// WCPORTID=99999, ZANDROFT_COM1=/nowhere".
const std::string portsUnused = "not used: ZANDROFT_LINE names the caller's line, so the door reads none of "
                                "WCPORTID, WCIRQID, COMBASE and ZANDROFT_COM1 to ZANDROFT_COM4";
// The labels that must be gone once the port settings play no part. "port settings" is not among
// them, because that is the row the report shows in their place.
const std::vector<std::string> portRows = {"WCPORTID", "WCIRQID", "COMBASE", "port number", "COM1", "caller's port"};

// Rows that expect descriptor 16 or 6 to be reported as not open depend on the check not
// inheriting one with that number. The descriptor names in these rows are therefore only numbers
// in a text; the test that opens real ones is ShowsADescriptorOpenInTheChecksOwnProcess.
const std::vector<LineRow> lineRows = {
    // The hosts' own DOOR32.SYS, with and without the setting their mode asks for.
    {"an open socket on line 2 and no setting", withDoor32("2", "16"), {},
     {{"comm type", "2: telnet"}, {"comm handle", "16"}, {"ZANDROFT_LINE", lineUnset},
      {"ZANDROFT_TELNET", telnetOff},
      {"port settings", "not used: DOOR32.SYS comm type 2 puts the caller on a line of the host's own, so the "
                        "door reads none of WCPORTID"},
      {"caller's line", "descriptor 16, as DOOR32.SYS line 2 names it, if the host leaves an open socket there; "
                        "anything else there fails the port set-up; not open in the check's own process"}},
     {}, 0, portRows},
    // The port settings of a host line are not read, so a number out of range is no problem there.
    {"a host line with port settings the door would refuse", withDoor32("2", "16"), {"WCPORTID=99999"},
     {{"port settings", "set here: WCPORTID=99999"}}, {}, 0, portRows},
    {"a local caller on standard I/O, comm type 0 and no setting", withDoor32("0", "-1"), {},
     {{"comm type", "0: local"}, {"comm handle", "-1: none"}, {"connection", "local"},
      {"caller's port", "none: a local caller"}},
     {}, 0, {"caller's line"}},
    {"comm type 2 with no descriptor and no setting", withDoor32("2", "-1", "door32.sys", "\r\n"), {},
     {{"caller's line", "none the door can reach"}},
     {{"PROBLEM", {"no line for the caller", "comm type 2, handle -1 of DOOR32.SYS: no socket is handed over",
                   "set ZANDROFT_LINE", "stdio for a host that passes it on standard input and output",
                   "tcp:HOST:PORT", "the door ends as for a port that would not open"}}},
     1, portRows},
    {"comm type 2 with no descriptor, the caller on standard I/O", withDoor32("2", "-1", "door32.sys", "\r\n"),
     {"ZANDROFT_LINE=stdio"},
     {{"ZANDROFT_LINE", "stdio: the caller on the door's standard input and output"},
      {"port settings", portsUnused}, {"caller's line", "remote on ZANDROFT_LINE=stdio, whatever the drop file says"},
      {"connection", "remote on the line ZANDROFT_LINE names"}},
     {}, 0, portRows},
    {"a host to connect to over TCP", withDoor32("2", "-1", "door32.sys", "\r\n"),
     {"ZANDROFT_LINE=tcp:127.0.0.1:8888"},
     {{"ZANDROFT_LINE", "tcp:127.0.0.1:8888: the door connects to TCP port 8888 of 127.0.0.1 as the session "
                        "starts (not tried here)"},
      {"caller's line", "remote on ZANDROFT_LINE=tcp:127.0.0.1:8888"}},
     {}, 0, portRows},
    {"a host to connect to over a Unix socket, comm type 0", withDoor32("0", "6", "door32.sys"),
     {"ZANDROFT_LINE=unix:/run/bbs/node1.sock"},
     {{"ZANDROFT_LINE", "unix:/run/bbs/node1.sock: the door connects to the Unix socket /run/bbs/node1.sock"},
      {"caller's line", "remote on ZANDROFT_LINE=unix:/run/bbs/node1.sock"}},
     {{"NOTE", {"line setting wins", "DOOR32.SYS comm type 0 says a local caller, but "
                                     "ZANDROFT_LINE=unix:/run/bbs/node1.sock is set: the setting wins, and the "
                                     "caller is remote on that line"}}},
     0, portRows},
    {"the caller's raw telnet socket on line 2, comm type 0", withDoor32("0", "6", "door32.sys"),
     {"ZANDROFT_LINE=fd:door32", "ZANDROFT_TELNET=yes"},
     {{"ZANDROFT_LINE", "fd:door32: the descriptor DOOR32.SYS line 2 names, 6"},
      {"ZANDROFT_TELNET", "on (ZANDROFT_TELNET=yes): the door speaks telnet on the line itself"},
      {"caller's line", "remote on ZANDROFT_LINE=fd:door32 (descriptor 6, DOOR32.SYS line 2); not open in the "
                        "check's own process"}},
     {{"NOTE", {"line setting wins", "DOOR32.SYS comm type 0 says a local caller"}}}, 0, portRows},
    // Disagreements the other way, and lines the door cannot reach.
    {"a descriptor on line 2 that the setting leaves unused", withDoor32("2", "16"), {"ZANDROFT_LINE=stdio"},
     {{"caller's line", "remote on ZANDROFT_LINE=stdio"}},
     {{"NOTE", {"DOOR32.SYS handle not used", "line 2 names descriptor 16, but ZANDROFT_LINE=stdio is set: the "
                                              "setting wins, and descriptor 16 is not used"}}},
     0, portRows},
    {"the setting names line 2's own descriptor", withDoor32("2", "16"), {"ZANDROFT_LINE=fd:16"},
     {{"ZANDROFT_LINE", "fd:16: descriptor 16, which the host leaves open for the door; not open in the check's "
                        "own process"}},
     {}, 0, portRows},
    {"comm type 1 and no setting", withDoor32("1", "3"), {},
     {{"comm type", "1: serial"}, {"caller's line", "none the door can reach"}},
     {{"PROBLEM", {"no line for the caller", "comm type 1, handle 3 of DOOR32.SYS: a serial line is taken only "
                                             "where a setting names it", "fd:door32 for descriptor 3"}}},
     1},
    {"comm type 1 on a named device", withDoor32("1", "3"), {"ZANDROFT_LINE=/dev/null"},
     {{"ZANDROFT_LINE", "/dev/null: the serial line or terminal at that path, a character device"}}, {}, 0, portRows},
    {"a comm type the door does not know", withDoor32("5", "3"), {},
     {{"comm type", "5: none the door knows"}},
     {{"PROBLEM", {"no line for the caller", "comm type 5, handle 3 of DOOR32.SYS: not a comm type the door knows"}}},
     1},
    {"fd:door32 with no descriptor on line 2", withDoor32("2", "-1"), {"ZANDROFT_LINE=fd:door32"},
     {{"ZANDROFT_LINE", "fd:door32: the descriptor DOOR32.SYS line 2 names, none (line 2 is -1)"},
      {"caller's line", "none the door can reach"}},
     {{"PROBLEM", {"no DOOR32.SYS handle", "Unable to reach the line ZANDROFT_LINE=fd:door32: DOOR32.SYS line 2 "
                                           "is -1"}}},
     1, portRows},
    {"fd:door32 with a DOOR.SYS", remoteDoorSys(), {"ZANDROFT_LINE=fd:door32"},
     {{"ZANDROFT_LINE", "fd:door32: the descriptor DOOR32.SYS line 2 names"}},
     {{"PROBLEM", {"no DOOR32.SYS handle", "ZANDROFT_LINE=fd:door32: the drop file is DOOR.SYS"}}},
     1, portRows},
    // With the setting, the port settings are not read: none of them is a problem.
    {"a remote DOOR.SYS caller on a named line, no port set", remoteDoorSys(), {"ZANDROFT_LINE=stdio"},
     {{"port settings", portsUnused}, {"caller's line", "remote on ZANDROFT_LINE=stdio"}}, {}, 0, portRows},
    {"a named line with port settings the door would refuse", remoteDoorSys(),
     {"ZANDROFT_LINE=stdio", "WCPORTID=99999", "ZANDROFT_COM1=/nowhere"},
     {{"port settings", portsUnused + "; set here: WCPORTID=99999, ZANDROFT_COM1=/nowhere"}}, {}, 0, portRows},
    {"a local DOOR.SYS caller on a named line", [](Node&) {}, {"ZANDROFT_LINE=stdio"},
     {{"caller's line", "remote on ZANDROFT_LINE=stdio"}},
     {{"NOTE", {"line setting wins", "DOOR.SYS says a local caller, but ZANDROFT_LINE=stdio is set"}}}, 0,
     portRows},
    {"a named line and no drop file", [](Node& n) { n.dropFile.clear(); }, {"ZANDROFT_LINE=stdio"},
     {{"port settings", portsUnused}}, {{"NOTE", {"drop file missing"}}}, 0, {"caller's line", "WCPORTID"}},
    {"a line setting that names no line", remoteDoorSys(), {"ZANDROFT_LINE=serial"},
     {{"ZANDROFT_LINE", "serial: names no line"}, {"caller's line", "none the door can reach"}},
     {{"PROBLEM", {"line setting unreadable", "ZANDROFT_LINE=serial names no line: not stdio, fd:N, fd:door32, "
                                              "tcp:HOST:PORT, unix:PATH or a device path",
                   "the door ends as for a port that would not open"}}},
     1, portRows},
    {"a descriptor setting that is no number", remoteDoorSys(), {"ZANDROFT_LINE=fd:3x"},
     {}, {{"PROBLEM", {"line setting unreadable", "ZANDROFT_LINE=fd:3x names no line: \"3x\" is not a descriptor "
                                                  "number"}}},
     1, portRows},
    {"a device path with nothing there", remoteDoorSys(), {"ZANDROFT_LINE=/dev/zandroft-none"},
     {{"ZANDROFT_LINE", "/dev/zandroft-none: the serial line or terminal at that path does not exist"}},
     {{"PROBLEM", {"line device missing", "ZANDROFT_LINE=/dev/zandroft-none: /dev/zandroft-none does not exist"}}},
     1, portRows},
    // ZANDROFT_TELNET is on for yes alone, in any letter case, as the door matches it.
    {"telnet in capitals", remoteDoorSys(), {"ZANDROFT_LINE=stdio", "ZANDROFT_TELNET=YES"},
     {{"ZANDROFT_TELNET", "on (ZANDROFT_TELNET=YES)"}}, {}, 0},
    {"telnet on in other words", remoteDoorSys(), {"ZANDROFT_LINE=stdio", "ZANDROFT_TELNET=on"},
     {{"ZANDROFT_TELNET", "off (ZANDROFT_TELNET=on, not yes): every byte passes as it is"}},
     {{"NOTE", {"telnet setting not yes", "ZANDROFT_TELNET=on is not yes", "only yes, in any letter case"}}}, 0},
    {"telnet yes with a blank after it", remoteDoorSys(), {"ZANDROFT_LINE=stdio", "ZANDROFT_TELNET=yes "},
     {{"ZANDROFT_TELNET", "off (ZANDROFT_TELNET=yes , not yes)"}}, {{"NOTE", {"telnet setting not yes"}}}, 0},
    {"telnet set empty", remoteDoorSys(), {"ZANDROFT_LINE=stdio", "ZANDROFT_TELNET="},
     {{"ZANDROFT_TELNET", telnetOff}}, {}, 0},
};

// For failure messages only. Each finding begins on a new line, so the text can follow a message
// directly, and an empty list reads "(none)" rather than leaving the message without an end.
std::string shown(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) text += "\n  " + f.kind + ": " + f.text;
    return text.empty() ? "\n  (none)" : text;
}

// Holds no state: each row makes its own Node. The plain TEST further down shares the suite name
// but not this class, and the instantiation's prefix keeps the two apart in the test list.
class CallerLine : public ::testing::TestWithParam<LineRow> {};

TEST_P(CallerLine, IsReportedAsTheDoorWillUseIt) {
    const LineRow& row = GetParam();
    Node node;
    row.node(node);
    // Assigned, not appended: whatever the row lists is the whole of node.environment for this
    // run, so an empty list means that none of the settings comes from here.
    node.environment = row.environment;
    const CheckRun run = node.run();
    // An expectation and not an assertion, so that the fields and findings below are still
    // compared when the status is wrong and one run shows all that differs.
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    for (const auto& [label, text] : row.fields) {
        // Looked for apart from its value, so that a missing label and a label with the wrong
        // value give different messages.
        EXPECT_TRUE(hasField(run.out, label)) << label << " missing:\n" << run.out;
        const std::string value = fieldIn(run.out, label);
        EXPECT_NE(value.find(text), std::string::npos) << label << ": \"" << value << "\" lacks \"" << text << "\"";
    }
    for (const std::string& label : row.absent) EXPECT_FALSE(hasField(run.out, label)) << label << ":\n" << run.out;
    const std::vector<Finding> findings = findingsIn(run.out);
    // The loop below only proves that the expected findings are there. The equal count is what
    // rules out one the row does not name.
    EXPECT_EQ(findings.size(), row.findings.size()) << shown(findings);
    for (const ExpectedFinding& expected : row.findings) {
        // The colon closes the name, so that a name cannot match a longer one it begins: "line
        // setting" would not be taken for "line setting wins: ...".
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.text.starts_with(expected.texts.front() + ":");
        });
        // Must be an assertion: the lines after it dereference found, which is not allowed for the
        // end iterator.
        ASSERT_NE(found, findings.end()) << expected.texts.front() << " not found:" << shown(findings);
        EXPECT_EQ(found->kind, expected.kind) << found->text;
        for (const std::string& text : expected.texts)
            EXPECT_NE(found->text.find(text), std::string::npos) << "\"" << text << "\" not in:" << shown(findings);
    }
}

INSTANTIATE_TEST_SUITE_P(SettingsAndDropFiles, CallerLine, ::testing::ValuesIn(lineRows),
                         [](const ::testing::TestParamInfo<LineRow>& param) {
                             // GoogleTest accepts only ASCII letters, digits and underscores in a
                             // parameter's name and refuses duplicates. "fd:door32 with a
                             // DOOR.SYS" becomes "fd_door32_with_a_DOOR_SYS".
                             std::string name;
                             // The cast to unsigned char is needed because isalnum is undefined
                             // for a negative value other than EOF, which a plain char from 128 up
                             // would be where char is signed.
                             for (const char* c = param.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A descriptor that the check itself was started with is there to look at: a host that runs the
// check in the door's place shows what the door will find.
TEST(CallerLine, ShowsADescriptorOpenInTheChecksOwnProcess) {
    // A connected pair gives a real socket without a network or a listener. Only sockets[1] is
    // named to the check; the other end just stays open until the test is over.
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    int master = -1;
    int terminal = -1;
    // A pseudo-terminal stands for a serial line or console: the slave side, terminal, is a
    // terminal to isatty on any machine, even where the tests run without one.
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    Node node;
    // The third kind of descriptor, a regular file, which is neither of the two a caller could be
    // on.
    const int file = ::open(node.dir.write("plain.txt").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    // Each is inherited by the check: none is close-on-exec.
    const struct {
        std::vector<std::string> environment;
        std::string door32Handle;  // empty: the node's own DOOR.SYS
        std::string label;
        std::string shown;
    } cases[] = {
        {{"ZANDROFT_LINE=fd:" + std::to_string(sockets[1])}, "", "ZANDROFT_LINE",
         "open in the check's own process too: a socket"},
        {{"ZANDROFT_LINE=fd:" + std::to_string(terminal)}, "", "ZANDROFT_LINE",
         "open in the check's own process too: a terminal"},
        {{"ZANDROFT_LINE=fd:" + std::to_string(file)}, "", "ZANDROFT_LINE",
         "open in the check's own process too: neither a socket nor a terminal"},
        {{}, std::to_string(sockets[1]), "caller's line", "open in the check's own process too: a socket"},
        {{}, std::to_string(terminal), "caller's line",
         "open in the check's own process too: a terminal, not a socket"},
        {{"ZANDROFT_LINE=fd:door32"}, std::to_string(sockets[1]), "caller's line",
         "open in the check's own process too: a socket"},
    };
    // All cases share one node and so one directory, which is why each puts the drop files back to
    // a known state before it runs.
    for (const auto& c : cases) {
        node.environment = c.environment;
        node.dropFile = localDoorSys();
        // Takes away the file an earlier case wrote. std::filesystem::remove only returns false
        // when there is nothing to remove, so the first case passes through here as well.
        std::filesystem::remove(node.path("DOOR32.SYS"));
        if (!c.door32Handle.empty()) {
            // Both steps are needed: clearing the lines does not remove a DOOR.SYS already in the
            // directory, and DOOR32.SYS is the drop file only where there is no DOOR.SYS.
            node.dropFile.clear();
            std::filesystem::remove(node.path("DOOR.SYS"));
            node.dir.write("DOOR32.SYS", door32("2", c.door32Handle));
        }
        const CheckRun run = node.run();
        const std::string& label = c.label;
        EXPECT_NE(fieldIn(run.out, label).find(c.shown), std::string::npos) << c.shown << ":\n" << run.out;
        // What lies behind the descriptor is shown but not judged: the status stays 0 for the
        // plain file, and for the terminal where comm type 2 calls for a socket.
        EXPECT_EQ(run.status, 0) << run.out;
    }
    // Left open, these would be inherited by the checks that later tests start, and could turn up
    // under a number a row expects to be closed.
    for (int fd : {sockets[0], sockets[1], master, terminal, file}) ::close(fd);
}

// Every DOOR32.SYS field shown as the door takes it, in the file's order.
TEST(Door32Report, ShowsEveryFieldAsTheDoorTakesIt) {
    Node node;
    node.dropFile.clear();
    // Written in small letters on purpose of the "file" field below, which still names it
    // DOOR32.SYS.
    node.dir.write("door32.sys", door32("2", "-1", "\r\n"));
    // Comm type 2 with handle -1 and no setting is a problem with status 1, as lineRows has it.
    // The setting gives the caller a line, so that the status at the end can be 0.
    node.environment = {"ZANDROFT_LINE=stdio"};
    const CheckRun run = node.run();
    // Most values come straight from a line of door32; some are worked out. The first name is the
    // caller's name up to its first blank, and the page length is a fixed 23, since no line of the
    // file gives one.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"file", "DOOR32.SYS, since there is neither DOOR.SYS nor CALLINFO.BBS"},
        {"line ends", "11 CR LF"},
        {"comm type", "2: telnet"},
        {"comm handle", "-1: none"},
        {"speed", "\"38400\", for the status rows"},
        {"host software", "\"Synchronet 3.22\", for the log"},
        {"user record", "\"7\": not used"},
        {"caller", "\"Mary Ann Smith\""},
        {"first name", "\"Mary\""},
        {"alias", "\"maryann\", for the log"},
        {"security", "50, for the status rows"},
        {"time", "60 minutes left, counted from the door's start"},
        {"colour", "emulation \"1\" (ANSI) in the file: colour on"},
        {"page length", "23 lines, as DOOR32.SYS gives none"},
    };
    // The search is cut down to this section, so that a row with the same label earlier in the
    // report cannot be taken for the drop file's. The line feeds on both sides make it match the
    // heading as a whole line.
    const std::size_t section = run.out.find("\nDrop file\n");
    // An assertion, because substr throws when it is given npos as its start.
    ASSERT_NE(section, std::string::npos) << run.out;
    const std::string dropFile = run.out.substr(section);
    std::size_t at = 0;
    for (const auto& [label, text] : fields) {
        EXPECT_NE(fieldIn(dropFile, label).find(text), std::string::npos) << label << ": " << text << "\n" << run.out;
        // The line feed and two blanks tie the label to the start of a row, and the blank after it
        // to its end: "caller" does not match a row "caller's line". Starting from the row found
        // before is what tests the order.
        const std::size_t row = dropFile.find("\n  " + label + " ", at);
        EXPECT_NE(row, std::string::npos) << label << " out of order:\n" << run.out;
        // Moves on only after a hit. With npos as the next start every later label would be
        // reported out of order too, hiding which one really is.
        if (row != std::string::npos) at = row;
    }
    EXPECT_NE(run.out.find("\"3\", for the log"), std::string::npos) << run.out;  // the node number
    EXPECT_EQ(run.out.find("port name"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0) << run.out;
}

// The emulation line in words, and the colour the door makes of it.
TEST(Door32Report, NamesTheEmulationAndTheColourItGives) {
    // Of these only "0" turns colour off. "7" has no name in the report, yet still gives colour;
    // "1" is covered by the test above.
    const struct {
        const char* emulation;
        const char* shown;
    } cases[] = {
        {"0", "emulation \"0\" (ASCII) in the file: colour off"},
        {"2", "emulation \"2\" (Avatar) in the file: colour on"},
        {"4", "emulation \"4\" (Max Graphics) in the file: colour on"},
        {"7", "emulation \"7\" in the file: colour on"},
    };
    for (const auto& c : cases) {
        // A new node for each case, so no drop file is carried over and nothing has to be removed.
        Node node;
        node.dropFile.clear();
        std::string file = door32("0", "-1");
        // The five characters replaced are LF, 1, LF, 3, LF: the emulation and node number that
        // end the file. Both outer line feeds matter, as a bare "1", LF, "3" would first be found
        // where handle -1 meets the speed 38400. For "0" the tail becomes LF, 0, LF, 3, LF.
        file.replace(file.find("\n1\n3\n"), 5, std::string("\n") + c.emulation + "\n3\n");
        node.dir.write("DOOR32.SYS", file);
        const CheckRun run = node.run();
        // Compared whole, unlike the fields elsewhere, so that a name added after "7" or anything
        // behind the colour would show.
        EXPECT_EQ(fieldIn(run.out, "colour"), c.shown) << run.out;
    }
}

}  // namespace
