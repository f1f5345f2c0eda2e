// zandroft-check on small node directories: one row per finding, each a correct node with one
// thing made wrong, checked for the finding's kind and text and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "check/check_node.h"
#include "check/check_run.h"
#include "fakes/call_info_lines.h"

namespace {

// One row drives one test: change edits a correct Node, and the rest says what the report must
// then hold. The first of texts is the finding's full name, the part before its colon; the others
// may stand anywhere in it. When kind is "", neither texts nor alsoFound is looked at.
struct Row {
    const char* name;
    std::function<void(Node&)> change;
    const char* kind;  // "PROBLEM", "NOTE", or "" for none
    std::vector<std::string> texts;  // each held by the finding
    int status;
    // The names of the findings that follow from it, besides it.
    std::vector<std::string> alsoFound = {};
};

// GoogleTest finds this by argument type and prints the row's name in its messages; without it a
// Row would show as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string shown(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings) text += "\n  " + f.kind + ": " + f.text;
    return text.empty() ? "\n  (none)" : text;
}

const std::vector<Row> rows = {
    {"a correct local node", [](Node&) {}, "", {}, 0},
    {"a correct remote node", [](Node& n) {
         // COM1 makes the caller remote, so the port settings matter here; /dev/null serves as the
         // line because it is a character device, which the port check asks for.
         n.dropFile[0] = "COM1:";
         n.environment = {"WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=/dev/null"};
     }, "", {}, 0},
    {"a correct node with its configuration elsewhere", [](Node& n) {
         n.configName = "etc/shared.cfg";
         n.environment = {"ZANDROFT_CFG=" + n.path("etc/shared.cfg")};
     }, "", {}, 0},
    {"configuration missing", [](Node& n) { n.config.clear(); }, "PROBLEM", {"configuration missing"}, 1},
    {"configuration missing where ZANDROFT_CFG says", [](Node& n) {
         // ZANDROFT.CFG is still written at its usual place, so this row also shows that the check
         // does not fall back to it when the variable names a missing file.
         n.environment = {"ZANDROFT_CFG=" + n.path("etc/none.cfg")};
     }, "PROBLEM", {"configuration missing", "ZANDROFT_CFG=", "etc/none.cfg"}, 1},
    {"configuration unreadable", [](Node& n) { n.replaceConfig("HEADERLINES=", "HEADERLINES=99999"); },
     "PROBLEM", {"configuration unreadable", "error 6"}, 1},
    {"LISTPATH= in the wrong format", [](Node& n) { n.replaceConfig("LISTPATH=", "LISTPATH=C:/LISTS/"); },
     "PROBLEM", {"LISTPATH= in the wrong format"}, 1},
    {"a key in lower case", [](Node& n) { n.config.push_back("bbsname=Test Board"); },
     "NOTE", {"ignored line", "line 9", "\"bbsname=Test Board\"", "BBSNAME= must be written in capitals"}, 0},
    {"a key after blanks", [](Node& n) { n.config.insert(n.config.begin(), "  BBSNAME=Test Board"); },
     "NOTE", {"ignored line", "line 1", "blanks before BBSNAME="}, 0},
    {"blanks around the equals sign", [](Node& n) { n.config.push_back("BBSNAME = Test Board"); },
     "NOTE", {"ignored line", "line 9", "blanks before the equals sign of BBSNAME="}, 0},
    {"a misspelt key", [](Node& n) { n.config.push_back("HEADRLINES=3"); },
     "NOTE", {"ignored line", "line 9", "HEADRLINES= is not a key of the door's (BBSNAME="}, 0},
    {"a line too short for its key", [](Node& n) { n.config.push_back("STARTMARK=--"); },
     "NOTE", {"ignored line", "line 9", "too short: STARTMARK= needs at least 3 characters"}, 0},
    {"a line after the 19th LISTNAME=", [](Node& n) {
         for (int i = 2; i <= 18; ++i) {
             std::vector<std::string> entry = goodConfig();
             entry.erase(entry.begin(), entry.begin() + 2);
             entry[0] = "LISTNAME=Copy " + std::to_string(i);
             n.config.insert(n.config.end(), entry.begin(), entry.end());
         }
         n.config.push_back("LISTNAME=Copy 19");
     }, "NOTE", {"ignored line", "line 111", "\"LISTNAME=Copy 19\"", "a 19th LISTNAME=: reading stops here"}, 0},
    {"entry offered with no LISTFILE=", [](Node& n) { n.removeConfig("LISTFILE="); },
     "PROBLEM", {"entry offered with no LISTFILE=", "[1]"}, 1},
    {"list does not resolve: no such file", [](Node& n) { n.replaceConfig("LISTFILE=", "LISTFILE=OTHER.LST"); },
     "PROBLEM", {"list does not resolve", "ZANDROFT_DRIVE_C", "no file in", "matches \"OTHER.LST\""}, 1},
    {"list does not resolve: no such folder", [](Node& n) { n.replaceConfig("LISTPATH=", "LISTPATH=C:\\NOPE\\"); },
     "PROBLEM", {"list does not resolve", "the folder \"NOPE\" is missing"}, 1},
    {"list not usable: a folder", [](Node& n) {
         // The change runs before run() makes the lists folder, so it makes it itself; run()
         // accepts a folder that is already there.
         std::filesystem::create_directories(n.path("lists/BOARDS.DIR"));
         n.replaceConfig("LISTFILE=", "LISTFILE=BOARDS.DIR");
     }, "PROBLEM", {"list not usable", "a folder is neither a regular file nor a FIFO"}, 1},
    {"list not usable: a device", [](Node& n) {
         std::filesystem::create_directories(n.path("lists"));
         std::filesystem::create_symlink("/dev/zero", n.path("lists/ZERO.LST"));
         n.replaceConfig("LISTFILE=", "LISTFILE=ZERO.LST");
     }, "PROBLEM", {"list not usable", "a character device is neither a regular file nor a FIFO"}, 1},
    {"wildcard matches several files", [](Node& n) {
         std::filesystem::create_directories(n.path("lists"));
         // run() adds BOARDS.LST beside this file, and BOARD?.LST matches both.
         n.dir.write("lists/BOARDX.LST", crlf(goodList()));
         n.replaceConfig("LISTFILE=", "LISTFILE=BOARD?.LST");
     }, "NOTE", {"wildcard matches several files", "\"BOARDS.LST\", \"BOARDX.LST\"", "the door uses \"BOARDS.LST\""}, 0},
    {"start mark not found", [](Node& n) { n.replaceConfig("STARTMARK=", "STARTMARK======="); },
     "PROBLEM", {"start mark not found", "\"======\"", "every search shows nothing"}, 1},
    {"start mark inside the header, found again later", [](Node& n) { n.list[0] = "----- TEST BOARDS -----"; },
     "NOTE", {"start mark inside the header", "line 1", "HEADERLINES=2", "runs on to line 3"}, 0},
    {"start mark inside the header only", [](Node& n) { n.replaceConfig("HEADERLINES=", "HEADERLINES=3"); },
     "PROBLEM", {"start mark inside the header", "line 3", "HEADERLINES=3", "on no later line"}, 1},
    {"no data lines", [](Node& n) { n.list = {"TEST BOARDS", "Phone", "-----", "", ""}; },
     "PROBLEM", {"no data lines", "line 3"}, 1},
    {"area column off", [](Node& n) { n.replaceConfig("AREACOLUMN=", "AREACOLUMN=3"); },
     "PROBLEM", {"area column off", "only 0 of 10 data lines (0%)", "column 3",
                 "fit AREACOLUMN=1 (100%), AREACOLUMN=5 (100%), AREACOLUMN=9 (100%) and AREACOLUMN=10 (100%)",
                 "AREACOLUMN=1 is the setting to use, the leftmost"}, 1},
    // A number without its area code still has its exchange: the exchange fits more lines.
    {"area column off, the exchange fits more lines than the area code", [](Node& n) {
         // Three blanks in place of the code keep the later columns where they were: column 1 fits
         // 9 of 10 lines, column 5 still all 10.
         n.list[3].replace(0, 3, "   ");
         // The data lines are 36 characters long, so no line has digits at column 70.
         n.replaceConfig("AREACOLUMN=", "AREACOLUMN=70");
     }, "PROBLEM", {"area column off", "AREACOLUMN=1 (90%), AREACOLUMN=5 (100%)", "AREACOLUMN=1 is the setting to use"}, 1},
    {"area column off, nothing to suggest", [](Node& n) {
         n.list = listLines({"TEST BOARDS", "Phone", "-----"});
         // The numbers run from 3 to 12, never three digits in a row, so no column can be
         // suggested.
         for (std::size_t i = 3; i < n.list.size(); ++i) n.list[i] = "Board without a number " + std::to_string(i);
         // These lines hold no state either; with STATECOLUMN=0 that must not add a second
         // finding.
         n.replaceConfig("STATECOLUMN=", "STATECOLUMN=0");
     }, "PROBLEM", {"area column off", "no column fits 80%"}, 1},
    // Every line counts, not only the first thousands.
    {"area column off after the first lines", [](Node& n) {
         n.list = {"TEST BOARDS", "Phone", "-----"};
         // The first 4096 lines have the area code at column 1, the others at column 5. Column 5
         // fits all, as the exchange stands there in the unshifted lines; column 9 does too, with
         // the last four digits in the unshifted lines and the exchange in the shifted ones. A
         // check that sampled the first 4096 lines alone would find nothing wrong.
         for (int i = 0; i < 10000; ++i) n.list.push_back((i < 4096 ? "" : "    ") + board(i % 10, "NJ"));
         n.replaceConfig("STATECOLUMN=", "STATECOLUMN=0");
     }, "PROBLEM", {"area column off", "only 4096 of 10000", "fit AREACOLUMN=5 (100%) and AREACOLUMN=9 (100%)",
                    "AREACOLUMN=5 is the setting to use"}, 1},
    {"state column off", [](Node& n) { n.replaceConfig("STATECOLUMN=", "STATECOLUMN=31"); },
     "PROBLEM", {"state column off", "from column 30", "10 of 10 data lines (100%) do from column 29",
                 "STATECOLUMN=30 is the setting they fit, the rightmost of STATECOLUMN=1 to 30"}, 1},
    // The state search finds a blank and two capitals anywhere from the column before its own.
    {"state column off, later capitals in a few lines count", [](Node& n) {
         // Indexes 10 to 12 are the last three boards. Their " US" stands to the right of the
         // state, so they still fit STATECOLUMN=31 while the other seven do not: 30%.
         for (std::size_t i = 10; i < n.list.size(); ++i) n.list[i].replace(n.list[i].find("V34"), 3, "USR");
         n.replaceConfig("STATECOLUMN=", "STATECOLUMN=31");
     }, "PROBLEM", {"state column off", "only 3 of 10 data lines (30%)", "from column 30",
                    "10 of 10 data lines (100%) do from column 29: STATECOLUMN=30 is the setting they fit"}, 1},
    {"states at varying columns from the state column", [](Node& n) {
         // Index 28 is the blank before the state, so the inserted blanks push the state 3 to 12
         // columns right, to columns 33 to 42. The search still meets it from column 29 on.
         for (std::size_t i = 3; i < n.list.size(); ++i) n.list[i].insert(28, std::string(i, ' '));
     }, "", {}, 0},
    // A host may write the drop file at each call and remove it after: the rest is still checked.
    {"drop file missing", [](Node& n) { n.dropFile.clear(); },
     "NOTE", {"drop file missing", "A host that writes one at each call"}, 0},
    {"drop file missing, the rest still checked", [](Node& n) {
         n.dropFile.clear();
         // The missing drop file by itself gives status 0, so the 1 expected here can only come
         // from the idle limit, which shows that checking went on.
         n.environment = {"ZANDROFT_IDLE_MINUTES=10m"};
     }, "NOTE", {"drop file missing"}, 1, {"idle limit unreadable"}},
    {"remote caller with no port", [](Node& n) { n.dropFile[0] = "COM1:"; },
     "PROBLEM", {"remote caller with no port", "WCPORTID"}, 1},
    {"port device missing", [](Node& n) {
         n.dropFile[0] = "COM2:";
         n.environment = {"WCPORTID=2", "ZANDROFT_COM2=" + n.path("ttyNONE")};
     }, "PROBLEM", {"port device missing", "COM2", "ttyNONE does not exist"}, 1},
    {"port device not a character device", [](Node& n) {
         n.dropFile[0] = "COM2:";
         n.environment = {"WCPORTID=2", "ZANDROFT_COM2=" + n.path("DOOR.SYS")};
     }, "PROBLEM", {"port device missing", "is not a character device"}, 1},
    {"no list offered", [](Node& n) { n.config = {"BBSNAME=Test Board", "LISTPATH=C:\\LISTS\\"}; },
     "PROBLEM", {"no list offered", "only \"[ 0] - Return to Test Board\""}, 1},
    {"no list offered: its LISTNAME= in lower case", [](Node& n) {
         // The lower-case line is ignored, and the entry goes with it: the cause is a note, the
         // effect a problem, and both must be reported.
         n.replaceConfig("LISTNAME=", "listname=Test boards");
     }, "PROBLEM", {"no list offered"}, 1, {"ignored line"}},
    {"configuration is a FIFO", [](Node& n) {
         // run() skips an empty vector; with lines left in config it would write to the FIFO's
         // name instead of leaving it without a writer.
         n.config.clear();
         ASSERT_EQ(::mkfifo(n.path("ZANDROFT.CFG").c_str(), 0600), 0);
     }, "NOTE", {"configuration is a FIFO", "with no writer it reads as empty"}, 1, {"no list offered", "no BBSNAME="}},
    // Page length 0: the door never checks the time, so 0 minutes left sends no one off.
    {"drop file empty", [](Node& n) {
         n.dropFile.clear();
         // Written directly, since run() makes no file from an empty vector. Each field then reads
         // as empty, which brings the three further findings; the missing name and port give the
         // status 1.
         n.dir.write("DOOR.SYS", "");
     }, "NOTE", {"drop file empty", "DOOR.SYS has no lines"}, 1,
     {"time never checked", "no caller name", "remote caller with no port"}},
    {"a number setting that is no number", [](Node& n) { n.replaceConfig("HEADERLINES=", "HEADERLINES=abc"); },
     "NOTE", {"not a number", "line 5", "\"HEADERLINES=abc\"", "reads it as 0"}, 0},
    {"minutes left that are no number", [](Node& n) { n.dropFile[18] = "lots"; },
     "NOTE", {"not a number", "DOOR.SYS line 19 \"lots\"", "reads it as 0"}, 1, {"no time left"}},
    {"no time left", [](Node& n) { n.dropFile[18] = "0"; },
     "PROBLEM", {"no time left", "0 minutes left", "sent off for time"}, 1},
    {"a page length that is no number", [](Node& n) { n.dropFile[20] = "many"; },
     "NOTE", {"not a number", "DOOR.SYS line 21 \"many\""}, 0, {"time never checked"}},
    {"time never checked", [](Node& n) { n.dropFile[20] = "0"; },
     "NOTE", {"time never checked", "page length is 0", "never sent off for time"}, 0},
    {"drop file of an unknown length", [](Node& n) { n.dropFile.resize(10); },
     "NOTE", {"drop file of an unknown length", "DOOR.SYS has 10 lines", "fewer than the 21",
              "lines 11 to 21 are read as empty"}, 0, {"time never checked"}},
    {"a time stamp of another day", [](Node& n) {
         CallInfoCaller caller;
         // A fixed day in the past differs from the day of any run.
         caller.stamp = "05/08/89 13:44";
         n.dropFile = callInfoLines(caller);
         n.dropFileName = "CALLINFO.BBS";
     }, "NOTE", {"time stamp of another day", "line 34 \"05/08/89 13:44\"", "never this one"}, 0},
    {"a CALLINFO.BBS without a stamp", [](Node& n) {
         n.dropFile = callInfoLines({});
         n.dropFileName = "CALLINFO.BBS";
     }, "", {}, 0},
    {"a port that WCPORTID overrides", [](Node& n) {
         n.dropFile[0] = "COM4:";
         n.environment = {"WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=/dev/null"};
     }, "NOTE", {"port set by the host", "DOOR.SYS names COM4, but WCPORTID=1", "the door uses COM1"}, 0},
    {"a speed code", [](Node& n) { n.dropFile[1] = "0"; },
     "NOTE", {"speed code", "\"0\" is a speed code", "as 2400"}, 0},
    {"no BBSNAME=", [](Node& n) { n.removeConfig("BBSNAME="); },
     "NOTE", {"no BBSNAME=", "\"[ 0] - Return to \""}, 0},
    {"a menu line wider than the screen", [](Node& n) { n.replaceConfig("LISTNAME=", "LISTNAME=" + std::string(100, 'x')); },
     "NOTE", {"menu line wider than the screen", "LISTNAME= of entry 1", "119 columns"}, 0},
    {"a byte-order mark before the configuration", [](Node& n) { n.config.insert(n.config.begin(), "\xEF\xBB\xBF; node 1"); },
     "NOTE", {"byte-order mark", "EF BB BF", "the door skips it"}, 0},
    {"a byte-order mark before the drop file", [](Node& n) {
         n.dropFile = callInfoLines({});
         n.dropFile[0] = "\xEF\xBB\xBF" + n.dropFile[0];
         n.dropFileName = "CALLINFO.BBS";
     }, "NOTE", {"byte-order mark", "the door skips it"}, 0},
    // Skipped, the mark leaves COM0: a local caller.
    {"a byte-order mark before DOOR.SYS", [](Node& n) { n.dropFile[0] = "\xEF\xBB\xBF" + n.dropFile[0]; },
     "NOTE", {"byte-order mark", "the door skips it"}, 0},
    {"a byte-order mark before a list", [](Node& n) { n.list[0] = "\xEF\xBB\xBF" + n.list[0]; },
     "NOTE", {"byte-order mark", "the door skips it"}, 0},
    {"list does not resolve: a folder that cannot be read", [](Node& n) {
         n.unprivileged = true;
         // Mode 0300 allows writing and passing through but not listing: run() can still put
         // BOARDS.LST there, while a search for the name fails to read the folder.
         std::filesystem::create_directories(n.path("lists"));
         ::chmod(n.path("lists").c_str(), 0300);
     }, "PROBLEM", {"list does not resolve", "cannot be read: Permission denied"}, 1},
    {"log on a device", [](Node& n) { n.environment = {"ZANDROFT_LOG=/dev/null"}; },
     "PROBLEM", {"log not writable", "/dev/null is a device, not a file, which the door refuses"}, 1},
    {"no caller name", [](Node& n) { n.dropFile[9] = ""; },
     "PROBLEM", {"no caller name", "name line of DOOR.SYS is empty"}, 1},
    {"drop file is a FIFO", [](Node& n) {
         // As with the empty drop file, every field reads as empty; the vector is cleared so that
         // run() does not write to the FIFO.
         n.dropFile.clear();
         ASSERT_EQ(::mkfifo(n.path("DOOR.SYS").c_str(), 0600), 0);
     }, "NOTE", {"drop file is a FIFO", "with no writer it reads as empty"}, 1,
     {"time never checked", "no caller name", "remote caller with no port"}},
    {"log not writable", [](Node& n) { n.environment = {"ZANDROFT_LOG=" + n.path("no/such/folder/door.log")}; },
     "PROBLEM", {"log not writable", "door.log"}, 1},
    {"idle limit unreadable", [](Node& n) { n.environment = {"ZANDROFT_IDLE_MINUTES=10m"}; },
     "PROBLEM", {"idle limit unreadable", "ZANDROFT_IDLE_MINUTES=10m is not a number of minutes"}, 1},
};

class Findings : public ::testing::TestWithParam<Row> {};

// Runs one row: change the node, run the check, restore the folder's mode, then compare. Findings
// must match in number, so one that the row does not name fails the test even when the expected
// one is there.
TEST_P(Findings, AreReportedWithTheirKindTextAndStatus) {
    const Row& row = GetParam();
    Node node;
    row.change(node);
    // Permission bits do not hold root back, so the row could not produce its finding.
    if (node.unprivileged && ::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    const CheckRun run = node.run();
    // Comes before the assertions, since a failed fatal one returns at once. run() has made the
    // folder in every case, so the call does not throw for want of it.
    std::filesystem::permissions(node.path("lists"), std::filesystem::perms::owner_all);  // to be cleaned up
    const std::vector<Finding> findings = findingsIn(run.out);
    EXPECT_EQ(run.status, row.status) << run.out << run.err;
    if (std::string(row.kind).empty()) {
        EXPECT_TRUE(findings.empty()) << shown(findings);
        // An empty list of findings is also what a check that never started would give; the
        // verdict line shows that a report was really printed.
        EXPECT_NE(run.out.find("Verdict: 0 problems, 0 notes."), std::string::npos) << run.out;
        return;
    }
    ASSERT_EQ(findings.size(), 1 + row.alsoFound.size()) << "expected only " << row.name << ":" << shown(findings);
    // The colon keeps a name from matching a longer one that begins with it.
    const auto named = [](const Finding& f, const std::string& name) { return f.text.starts_with(name + ":"); };
    const auto found = std::find_if(findings.begin(), findings.end(),
                                    [&](const Finding& f) { return named(f, row.texts.front()); });
    ASSERT_NE(found, findings.end()) << row.texts.front() << " not found:" << shown(findings);
    EXPECT_EQ(found->kind, row.kind);
    for (const std::string& text : row.texts)
        EXPECT_NE(found->text.find(text), std::string::npos) << "\"" << text << "\" not in:" << shown(findings);
    // Only the names of these are compared; their kind and wording belong to their own rows.
    for (const std::string& name : row.alsoFound)
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return named(f, name); }))
            << name << " not found:" << shown(findings);
}

INSTANTIATE_TEST_SUITE_P(OnePerFinding, Findings, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& param) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and each name once: "LISTPATH= in the wrong format" becomes
                             // "LISTPATH__in_the_wrong_format". Two rows that differ only in
                             // punctuation would clash.
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The drop file's graphics line is shown as written, then what the door makes of it: a sysop
// compares it with the file, so a value the door has translated must not look quoted from it.
TEST(DropFileReport, ShowsTheGraphicsLineAsWrittenAndTheColourItGives) {
    const struct {
        const char* graphics;
        const char* shown;
    } cases[] = {
        {"GR", "graphics \"GR\" in the file: colour on"},
        {"RIP", "graphics \"RIP\" in the file: colour on"},
        {"NG", "graphics \"NG\" in the file: colour off"},
    };
    for (const auto& c : cases) {
        Node node;
        node.dropFile[19] = c.graphics;
        const CheckRun run = node.run();
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.graphics << ":\n" << run.out;
    }
}

// A node with only a DOOR32.SYS: the check reads it as the door does and shows what only it says.
TEST(DropFileReport, ReadsADoor32SysAsTheDoorDoes) {
    const struct {
        // The first line of DOOR32.SYS; in these cases 0 is local, 2 the host's own line unless
        // ZANDROFT_LINE names another, and x is not a number and makes the file unreadable.
        const char* commType;
        std::vector<std::string> shown;
        int status;  // -1: not checked
        std::vector<std::string> environment = {};
    } cases[] = {
        {"0", {"DOOR32.SYS, since there is neither DOOR.SYS nor CALLINFO.BBS", "local: the sysop at the console",
               "\"Synchronet 3.22\"", "\"maryann\"", "0: local", "-1: none", "23 lines",
               "emulation \"1\" (ANSI) in the file: colour on"}, 0},
        {"2", {"remote on the host's own line"}, 1},
        // The host settings' own findings about a named line are theirs: only this field is checked.
        {"2", {"remote on the line ZANDROFT_LINE names"}, -1, {"ZANDROFT_LINE=stdio"}},
        {"x", {"drop file unreadable: error 13 (type mismatch): line 1 of DOOR32.SYS"}, 1},
    };
    for (const auto& c : cases) {
        Node node;
        // Without this run() would write a DOOR.SYS, and DOOR32.SYS is used only when that and
        // CALLINFO.BBS are absent.
        node.dropFile.clear();
        node.environment = c.environment;
        // Eleven lines ended by LF alone, unlike the CR LF that crlf() gives. The name is in lower
        // case, yet the report calls it DOOR32.SYS, so the search for it has to ignore case. The
        // second line, -1, is shown as none, and the tenth, 1, is the emulation.
        node.dir.write("door32.sys", std::string(c.commType) +
                                         "\n-1\n38400\nSynchronet 3.22\n7\nMary Ann Smith\nmaryann\n50\n60\n1\n3\n");
        const CheckRun run = node.run();
        for (const std::string& text : c.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << c.commType << ": " << text << "\n" << run.out;
        if (c.status >= 0) {
            EXPECT_EQ(run.status, c.status) << c.commType << ":\n" << run.out;
        }
    }
}

}  // namespace
