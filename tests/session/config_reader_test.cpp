/*
 * Checks how readConfiguration turns the bytes of a configuration file into a DoorConfig and a
 * StartupState. Tests usually hand their lines to load, which writes a temporary file, reads it
 * and returns both results; the simpler tables go through expectAll, which looks at one field per
 * case. Tests that need the exception, the listener or mixed line ends call the reader themselves.
 * Three outcomes are kept apart: a line that is ignored, a malformed path that is recorded while
 * reading goes on, and a number out of range, which throws.
 */
#include "session/config_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/temp_dir.h"
#include "records/door_config.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "text/text_file.h"

namespace {

// Both outputs of one reading, held by value so that they outlive the temporary file. A malformed
// LISTPATH= shows only in startup, since the path itself is still stored in config.
struct Loaded {
    DoorConfig config;
    StartupState startup;
};

// Writes the lines with the line end given (CR LF by default) and reads them as the configuration.
Loaded load(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
    std::string bytes;
    // Each line gets the line end, the last one too, and an empty vector gives a file of no bytes.
    for (const std::string& line : lines) bytes += line + lineEnd;
    // The directory is declared before the file, so the TextFile is destroyed first and the
    // directory after it.
    TempDir dir;
    TextFile file(dir.write("ZANDROFT.CFG", bytes));
    Loaded result;
    readConfiguration(file, result.config, result.startup);
    // The reader must close the file itself; checking it here covers each test that uses load. An
    // ASSERT_ macro would not compile here, as it returns without a value.
    EXPECT_FALSE(file.isOpen());
    return result;
}

// Named lists start at index 1; index 0 holds entry settings that came before any LISTNAME=. The
// index must lie in 0 to maxLists, and the reference is good only as long as the Loaded it came
// from.
const ListEntry& entry(const Loaded& loaded, int index) { return loaded.config.lists[static_cast<std::size_t>(index)]; }

// A file saved by a Linux editor, with LF alone at the line ends, reads the same as a DOS one.
TEST(ReadConfiguration, ReadsACompleteFile) {
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        SCOPED_TRACE(lineEnd == "\n" ? "LF line ends" : "CR LF line ends");
        const Loaded loaded = load({
            "BBSNAME=The Night Owl",
            "CTSCHECK=YES",
            "FOSSIL=N",
            "LISTPATH=C:\\LISTS\\",
            "",
            "LISTNAME=Telnet boards",
            "LISTFILE=TELNET.LST",
            "HEADERLINES=4",
            "STARTMARK=-----",
            "AREACOLUMN=1",
            "STATECOLUMN=52",
            "; unknown lines are skipped",
            "LISTNAME=High-speed boards",
            "LISTFILE=HS*.TXT",
            "STARTMARK====",
        }, lineEnd);
        const DoorConfig& c = loaded.config;
        EXPECT_EQ(c.bbsName, "The Night Owl");
        EXPECT_EQ(c.flowControl, 2);
        EXPECT_FALSE(c.useFossil);
        EXPECT_EQ(c.listPath, "C:\\LISTS\\");
        EXPECT_NE(loaded.startup.failure, StartupFailure::configBadFormat);
        // Fatal, unlike the checks around it: with a wrong count the entries below would say
        // little.
        ASSERT_EQ(c.listCount, 2);
        EXPECT_EQ(entry(loaded, 1).listName, "Telnet boards");
        EXPECT_EQ(entry(loaded, 1).listFile, "TELNET.LST");
        EXPECT_EQ(entry(loaded, 1).headerLines, 4);
        EXPECT_EQ(entry(loaded, 1).startMark, "-----");
        EXPECT_EQ(entry(loaded, 1).areaColumn, 1);
        EXPECT_EQ(entry(loaded, 1).stateColumn, 52);
        EXPECT_EQ(entry(loaded, 2).listName, "High-speed boards");
        EXPECT_EQ(entry(loaded, 2).listFile, "HS*.TXT");
        // The value is what follows the key's own equals sign, so STARTMARK==== gives a mark of
        // three equals signs.
        EXPECT_EQ(entry(loaded, 2).startMark, "===");
        EXPECT_EQ(entry(loaded, 2).headerLines, 0);
        EXPECT_EQ(entry(loaded, 2).areaColumn, 0);
        EXPECT_EQ(entry(loaded, 3).listName, "");
    }
}

// These are the values the other tests rely on when they show that a line was ignored: an empty
// string, 0 or false.
TEST(ReadConfiguration, EmptyFileLeavesTheDefaults) {
    const Loaded loaded = load({});
    EXPECT_EQ(loaded.config.bbsName, "");
    EXPECT_EQ(loaded.config.flowControl, 0);
    EXPECT_FALSE(loaded.config.useFossil);
    EXPECT_EQ(loaded.config.listPath, "");
    EXPECT_EQ(loaded.config.listCount, 0);
    EXPECT_NE(loaded.startup.failure, StartupFailure::configBadFormat);
}

// One observation of the result, as text, so that a table can hold every kind of field.
using Probe = std::function<std::string(const Loaded&)>;
// Numbers and flags are turned into text so that each probe has the same type. The probes ending
// in 0 look at entry 0, because their cases hold no LISTNAME= line; listName1 looks at entry 1,
// which the first accepted LISTNAME= opens.
const Probe bbsName = [](const Loaded& l) { return l.config.bbsName; };
const Probe flowControl = [](const Loaded& l) { return std::to_string(l.config.flowControl); };
const Probe useFossil = [](const Loaded& l) { return std::string(l.config.useFossil ? "fossil" : "no fossil"); };
const Probe listPath = [](const Loaded& l) { return l.config.listPath; };
const Probe listCount = [](const Loaded& l) { return std::to_string(l.config.listCount); };
const Probe listName1 = [](const Loaded& l) { return entry(l, 1).listName; };
const Probe listFile0 = [](const Loaded& l) { return entry(l, 0).listFile; };
const Probe startMark0 = [](const Loaded& l) { return entry(l, 0).startMark; };
const Probe headerLines0 = [](const Loaded& l) { return std::to_string(entry(l, 0).headerLines); };
const Probe areaColumn0 = [](const Loaded& l) { return std::to_string(entry(l, 0).areaColumn); };
const Probe stateColumn0 = [](const Loaded& l) { return std::to_string(entry(l, 0).stateColumn); };

// One row of a table: the lines in file order, the probe that picks the field to look at, and that
// field's value as text.
struct SettingCase {
    std::vector<std::string> lines;
    Probe probe;
    std::string expected;
};

// Loads a fresh file for each case, so no setting carries over from one row to the next.
void expectAll(const std::vector<SettingCase>& cases) {
    for (const SettingCase& c : cases) {
        std::string shown;
        // The brackets make blanks at either end of a line visible in a failure message, as in
        // [LISTNAME=  Boards  ].
        for (const std::string& line : c.lines) shown += "[" + line + "]";
        EXPECT_EQ(c.probe(load(c.lines)), c.expected) << shown;
    }
}

// Two rules are crossed here. A blank or tab before the key spoils any of the keys tried, but
// letter case matters for some only: ctscheck=no still gives 1 and fossil=y still turns FOSSIL on,
// while bbsname= or listname= is passed over.
TEST(ReadConfiguration, KeysNeedTheFirstColumnAndTheirLetterCase) {
    expectAll({
        {{"bbsname=Night Owl"}, bbsName, ""},
        {{"Bbsname=Night Owl"}, bbsName, ""},
        {{" BBSNAME=Night Owl"}, bbsName, ""},
        {{"\tBBSNAME=Night Owl"}, bbsName, ""},
        {{"BBSNAME =Night Owl"}, bbsName, ""},
        {{"ctscheck=no"}, flowControl, "1"},
        {{"CtsCheck=yes"}, flowControl, "2"},
        {{" CTSCHECK=NO"}, flowControl, "0"},
        {{"fossil=y"}, useFossil, "fossil"},
        {{" FOSSIL=Y"}, useFossil, "no fossil"},
        {{"listname=Boards"}, listCount, "0"},
        {{"listfile=A.LST"}, listFile0, ""},
        {{"listpath=C:\\LISTS"}, listPath, ""},
        {{"startmark=---"}, startMark0, ""},
        {{"headerlines=3"}, headerLines0, "0"},
        {{"areacolumn=3"}, areaColumn0, "0"},
        {{"statecolumn=3"}, stateColumn0, "0"},
    });
}

// Each key needs a number of characters after it; a shorter line is ignored as a whole.
TEST(ReadConfiguration, LinesTooShortForTheirKeyAreIgnored) {
    // Rows come in pairs around the limit: BBSNAME= and CTSCHECK= need 2 characters, FOSSIL= needs
    // 1, and LISTPATH=, LISTNAME=, LISTFILE= and STARTMARK= need 3. So CTSCHECK=N leaves flow
    // control at 0 instead of setting it to 1. The number keys are content with a single digit.
    expectAll({
        {{"BBSNAME=A"}, bbsName, ""},
        {{"BBSNAME=AB"}, bbsName, "AB"},
        {{"CTSCHECK=N"}, flowControl, "0"},
        {{"CTSCHECK=NO"}, flowControl, "1"},
        {{"FOSSIL="}, useFossil, "no fossil"},
        {{"FOSSIL=Y"}, useFossil, "fossil"},
        {{"LISTPATH=C:"}, listPath, ""},
        {{"LISTPATH=C:\\"}, listPath, "C:\\"},
        {{"LISTNAME=AB"}, listCount, "0"},
        {{"LISTNAME=ABC"}, listName1, "ABC"},
        {{"LISTFILE=AB"}, listFile0, ""},
        {{"LISTFILE=A.B"}, listFile0, "A.B"},
        {{"STARTMARK=--"}, startMark0, ""},
        {{"STARTMARK=---"}, startMark0, "---"},
        {{"HEADERLINES="}, headerLines0, "0"},
        {{"HEADERLINES=7"}, headerLines0, "7"},
        {{"AREACOLUMN=7"}, areaColumn0, "7"},
        {{"STATECOLUMN=7"}, stateColumn0, "7"},
    });
}

// The board name loses its leading blanks only and keeps those at its end; the list fields and the
// path are trimmed at both ends. Tabs stay everywhere. The length is counted before trimming, so
// BBSNAME= with two blanks is accepted and gives an empty name.
TEST(ReadConfiguration, OnlyBlanksAreTrimmed) {
    expectAll({
        {{"BBSNAME=   Night Owl  "}, bbsName, "Night Owl  "},
        {{"BBSNAME=\tNight Owl"}, bbsName, "\tNight Owl"},
        {{"BBSNAME=  "}, bbsName, ""},
        {{"LISTNAME=  Boards  "}, listName1, "Boards"},
        {{"LISTNAME=\tBoards\t"}, listName1, "\tBoards\t"},
        {{"LISTFILE=  A.LST  "}, listFile0, "A.LST"},
        {{"LISTFILE=\tA.LST"}, listFile0, "\tA.LST"},
        {{"STARTMARK= --- "}, startMark0, "---"},
        {{"LISTPATH=  C:\\LISTS\\  "}, listPath, "C:\\LISTS\\"},
        {{"LISTNAME=Mixed Case"}, listName1, "Mixed Case"},
        {{"LISTFILE=lower.lst"}, listFile0, "lower.lst"},
    });
}

TEST(ReadConfiguration, FlowControlAndFossil) {
    struct Case {
        std::vector<std::string> lines;
        int flowControl;
        bool useFossil;
    };
    // The first CTSCHECK= wins, so NO followed by YES stays 1. FOSSIL=Y forces flow control to 2
    // whether it stands before or after CTSCHECK=NO, and a later FOSSIL=N does not undo it.
    // FOSSIL=N alone leaves flow control as it was.
    const std::vector<Case> cases = {
        {{}, 0, false},
        {{"CTSCHECK=YES"}, 2, false},
        {{"CTSCHECK=NO"}, 1, false},
        {{"CTSCHECK=not today"}, 1, false},
        {{"CTSCHECK=NO", "CTSCHECK=YES"}, 1, false},
        {{"CTSCHECK=YES", "CTSCHECK=NO"}, 2, false},
        {{"FOSSIL=Y", "CTSCHECK=NO"}, 2, true},
        {{"CTSCHECK=NO", "FOSSIL=Y"}, 2, true},
        {{"FOSSIL=yes"}, 2, true},
        {{"FOSSIL=N"}, 0, false},
        {{"CTSCHECK=NO", "FOSSIL=N"}, 1, false},
        {{"FOSSIL=Y", "FOSSIL=N"}, 2, true},
    };
    for (const Case& c : cases) {
        const Loaded loaded = load(c.lines);
        std::string shown;
        for (const std::string& line : c.lines) shown += "[" + line + "]";
        EXPECT_EQ(loaded.config.flowControl, c.flowControl) << shown;
        EXPECT_EQ(loaded.config.useFossil, c.useFossil) << shown;
    }
}

TEST(ReadConfiguration, ListPathMustStartAtADriveRoot) {
    struct Case {
        std::vector<std::string> lines;
        std::string listPath;
        bool badFormat;
    };
    // A backslash is added unless the path ends in one, even after a forward slash: C:/LISTS/
    // becomes C:/LISTS/\. Three blanks pass the length check, trim to nothing and end up as a lone
    // backslash. Unlike CTSCHECK=, the last LISTPATH= wins, yet a good one does not clear the mark
    // left by a bad one.
    const std::vector<Case> cases = {
        {{"LISTPATH=C:\\LISTS"}, "C:\\LISTS\\", false},
        {{"LISTPATH=C:\\"}, "C:\\", false},
        {{"LISTPATH=d:\\bbs\\lists\\"}, "d:\\bbs\\lists\\", false},
        {{"LISTPATH=C:LISTS"}, "C:LISTS\\", true},
        {{"LISTPATH=\\LISTS"}, "\\LISTS\\", true},
        {{"LISTPATH=LISTS\\"}, "LISTS\\", true},
        {{"LISTPATH=C:/LISTS/"}, "C:/LISTS/\\", true},
        {{"LISTPATH=   "}, "\\", true},
        {{"LISTPATH=C:\\ONE", "LISTPATH=D:\\TWO\\"}, "D:\\TWO\\", false},
        // once malformed, the file stays malformed
        {{"LISTPATH=LISTS", "LISTPATH=C:\\LISTS"}, "C:\\LISTS\\", true},
    };
    for (const Case& c : cases) {
        const Loaded loaded = load(c.lines);
        // A case needs at least one line for front(); one with two lines is labelled by its first.
        EXPECT_EQ(loaded.config.listPath, c.listPath) << c.lines.front();
        EXPECT_EQ(loaded.startup.failure == StartupFailure::configBadFormat, c.badFormat) << c.lines.front();
    }
    // The log is told of the first malformed line, the one that made the file wrong.
    const Loaded twice = load({"BBSNAME=Board", "LISTPATH=LISTS", "LISTPATH=\\OTHER"});
    EXPECT_EQ(twice.startup.detail, "LISTPATH=LISTS on line 2 of ZANDROFT.CFG: not a drive, a colon and a backslash");
}

TEST(ReadConfiguration, EntryFieldsGoToTheLatestOpenedEntry) {
    const Loaded loaded = load({
        "LISTFILE=EARLY.LST",  // before any entry: entry 0
        "HEADERLINES=9",
        "LISTNAME=First",
        "LISTFILE=ONE.LST",
        "LISTFILE=UNO.LST",    // a repeated key replaces
        "LISTNAME=no",         // too short: opens nothing
        "LISTFILE=SHORT.LST",  // so this still belongs to First
        "AREACOLUMN=12",
        "LISTNAME=    ",       // blanks only: an entry without a name, still numbered
        "LISTFILE=NAMELESS.LST",
        "LISTNAME=Third",
    });
    // Only accepted LISTNAME= lines count: First, the one of four blanks, and Third. The settings
    // in entry 0 add nothing to the count.
    ASSERT_EQ(loaded.config.listCount, 3);
    EXPECT_EQ(entry(loaded, 0).listFile, "EARLY.LST");
    EXPECT_EQ(entry(loaded, 0).headerLines, 9);
    EXPECT_EQ(entry(loaded, 0).listName, "");
    EXPECT_EQ(entry(loaded, 1).listName, "First");
    EXPECT_EQ(entry(loaded, 1).listFile, "SHORT.LST");
    EXPECT_EQ(entry(loaded, 1).areaColumn, 12);
    // The 9 given before the first LISTNAME= stays in entry 0 and is not a default for later
    // entries.
    EXPECT_EQ(entry(loaded, 1).headerLines, 0);
    EXPECT_EQ(entry(loaded, 2).listName, "");
    EXPECT_EQ(entry(loaded, 2).listFile, "NAMELESS.LST");
    EXPECT_EQ(entry(loaded, 3).listName, "Third");
    EXPECT_EQ(entry(loaded, 3).listFile, "");
}

TEST(ReadConfiguration, TheNineteenthListEndsTheReading) {
    std::vector<std::string> lines = {"BBSNAME=Before"};
    for (int i = 1; i <= maxLists; ++i) {
        lines.push_back("LISTNAME=List " + std::to_string(i));
        lines.push_back("LISTFILE=L" + std::to_string(i) + ".LST");
    }
    // Each line after the 19th LISTNAME= would leave a trace if it were read: LATE.LST would
    // replace L18.LST, the bad path would mark the file malformed, and 40000 would throw. The
    // literal 19 stands for maxLists + 1 and must change with it.
    lines.insert(lines.end(), {"LISTNAME=List 19", "LISTFILE=LATE.LST", "BBSNAME=After", "LISTPATH=bad",
                               "FOSSIL=Y", "AREACOLUMN=40000"});
    const Loaded loaded = load(lines);
    // The 19th entry is not counted, so the count stays at the limit.
    EXPECT_EQ(loaded.config.listCount, maxLists);
    EXPECT_EQ(entry(loaded, maxLists).listName, "List 18");
    EXPECT_EQ(entry(loaded, maxLists).listFile, "L18.LST");
    EXPECT_EQ(entry(loaded, maxLists).areaColumn, 0);
    EXPECT_EQ(loaded.config.bbsName, "Before");
    EXPECT_EQ(loaded.config.listPath, "");
    EXPECT_NE(loaded.startup.failure, StartupFailure::configBadFormat);
    EXPECT_FALSE(loaded.config.useFossil);
}

// Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Blanks inside a number are
// skipped, so "4 7" reads as 47; reading stops at the first character that does not fit, so 12th
// gives 12; &H starts a hexadecimal number, so &H10 is 16. Text without a number gives 0 and no
// error.
TEST(ReadConfiguration, NumbersAreReadAndRounded) {
    expectAll({
        {{"HEADERLINES=abc"}, headerLines0, "0"},
        {{"AREACOLUMN=  40"}, areaColumn0, "40"},
        {{"HEADERLINES=2.5"}, headerLines0, "2"},
        {{"HEADERLINES=3.5"}, headerLines0, "4"},
        {{"STATECOLUMN=-3"}, stateColumn0, "-3"},
        {{"STATECOLUMN=4 7"}, stateColumn0, "47"},
        {{"AREACOLUMN=12th"}, areaColumn0, "12"},
        {{"AREACOLUMN=&H10"}, areaColumn0, "16"},
        {{"AREACOLUMN=32767"}, areaColumn0, "32767"},
    });
}

TEST(ReadConfiguration, NumberOutOfRangeIsOverflow) {
    // -32769 is one below the range, 1E400 is too large even for a double, and &HFFFF counts as
    // 65535 and is refused, not wrapped round to -1.
    for (const char* line : {"AREACOLUMN=40000", "HEADERLINES=-32769", "STATECOLUMN=1E400", "HEADERLINES=&HFFFF"}) {
        TempDir dir;
        TextFile file(dir.write("ZANDROFT.CFG", std::string("BBSNAME=Board\r\n") + line + "\r\n"));
        DoorConfig config;
        StartupState startup;
        try {
            readConfiguration(file, config, startup);
            // Without this line a reading that throws nothing would let the test pass.
            ADD_FAILURE() << line << " gave no error";
        } catch (const DoorError& e) {
            EXPECT_EQ(e.code, errorCode::overflow) << line;
            EXPECT_EQ(e.detail, std::string(line) + " on line 2 of ZANDROFT.CFG: the value does not fit -32768 to 32767");
        }
    }
}

TEST(ReadConfiguration, LineEndsFollowTheTextReader) {
    // LF, CR and CR LF each end a line; a character 26 ends the file.
    TempDir dir;
    // The escape \x1a ends before the L because L is no hexadecimal digit; a letter from A to F
    // there would be taken into the escape.
    TextFile file(dir.write("ZANDROFT.CFG", "BBSNAME=One\nLISTNAME=Hidden\rLISTNAME=Seen\r\n\x1aLISTNAME=Never\r\n"));
    DoorConfig config;
    StartupState startup;
    readConfiguration(file, config, startup);
    EXPECT_EQ(config.bbsName, "One");
    EXPECT_EQ(config.listCount, 2);
    EXPECT_EQ(config.lists[1].listName, "Hidden");
    EXPECT_EQ(config.lists[2].listName, "Seen");
}

// A listener is told of lines that look like settings but are not taken, and changes nothing of
// what is read: the 19th LISTNAME= still ends the reading for the configuration.
TEST(ReadConfiguration, TellsAListenerWhatItIgnoresAndReadsTheSame) {
    std::vector<std::string> lines = {"BBSNAME=Board", "bbsname=Other", " LISTPATH=C:\\X\\", "LISTPATH = C:\\Y\\",
                                      "BBSNAME=x", "HEADRLINES=3", "Note: a=b", "; a comment", "LISTNAME=First",
                                      "fossil=y"};
    for (int n = 2; n <= 19; ++n) lines.push_back("LISTNAME=Entry " + std::to_string(n));
    lines.push_back("BBSNAME=Late");
    lines.push_back("not a setting");
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";

    TempDir dir;
    const std::string path = dir.write("ZANDROFT.CFG", bytes);
    DoorConfig plain;
    StartupState plainStartup;
    {
        // Each of the two readings needs its own TextFile, since a reading leaves the file closed.
        TextFile file(path);
        readConfiguration(file, plain, plainStartup);
    }
    DoorConfig heard;
    StartupState heardStartup;
    std::vector<std::string> told;
    {
        TextFile file(path);
        // The views are copied into strings, as a string_view does not own its text and told is
        // examined after the reading has ended.
        readConfiguration(file, heard, heardStartup, "ZANDROFT.CFG", [&told](int number, std::string_view text, std::string_view reason) {
            told.push_back(std::to_string(number) + " " + std::string(text) + ": " + std::string(reason));
        });
    }
    EXPECT_EQ(heard.bbsName, plain.bbsName);
    // Fixed values are checked next to the comparisons, so that two readings that went wrong in
    // the same way would not pass.
    EXPECT_EQ(heard.bbsName, "Board");
    EXPECT_EQ(heard.listPath, plain.listPath);
    EXPECT_EQ(heard.listCount, plain.listCount);
    EXPECT_EQ(heard.listCount, maxLists);
    EXPECT_EQ(heard.useFossil, plain.useFossil);
    EXPECT_TRUE(heard.useFossil);  // FOSSIL= may be written in any case: not ignored
    const std::vector<std::string> expected = {
        "2 bbsname=Other: BBSNAME= must be written in capitals",
        "3  LISTPATH=C:\\X\\: blanks before LISTPATH=: a key must stand at the first column",
        "4 LISTPATH = C:\\Y\\: blanks before the equals sign of LISTPATH=",
        "5 BBSNAME=x: too short: BBSNAME= needs at least 2 characters after it",
        "6 HEADRLINES=3: HEADRLINES= is not a key of the door's (BBSNAME=, CTSCHECK=, FOSSIL=, LISTPATH=, "
        "LISTNAME=, LISTFILE=, HEADERLINES=, STARTMARK=, AREACOLUMN=, STATECOLUMN=)",
        "28 LISTNAME=Entry 19: a 19th LISTNAME=: reading stops here",
        "29 BBSNAME=Late: after the 19th LISTNAME=, where reading stopped",
    };
    EXPECT_EQ(told, expected);
}

}  // namespace
