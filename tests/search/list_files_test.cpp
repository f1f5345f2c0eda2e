// Finding, checking and opening list files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "fakes/scoped_env.h"
#include "fakes/signalled_clock.h"
#include "fakes/temp_dir.h"
#include "host/signals.h"
#include "records/door_error.h"
#include "search/list_files.h"
#include "text/text_file.h"

namespace {

// Bold yellow on black, the colour sequence expected in front of each message line sent to a
// remote caller with colour.
const std::string yellow = "\x1b[1;33;40m";

// Drive C: is a scratch directory with a LISTS folder; the door is a remote caller with colour.
class ListFilesTest : public ::testing::Test {
protected:
    ListFilesTest() {
        // The folder is "Lists" on disk but LISTS in the configured path, so each look-up that
        // succeeds here has also matched the folder name without regard to case.
        scratch.dir("Lists");
        test.makeRemote(true);
        test.door.config.listPath = "C:\\LISTS\\";
    }
    std::string list(const std::string& name, const std::string& bytes = "") { return scratch.write("Lists/" + name, bytes); }
    // Sets the name alone and leaves listUnavailable as it was, so a test that selects twice
    // resets the flag itself.
    void select(const std::string& listFile) { test.door.search.searchFile = listFile; }

    TempDir scratch;
    // Must stay below scratch: members are built in declaration order and this one needs the
    // directory's root. Destruction runs in reverse, so the variable goes before the directory
    // does.
    ScopedEnv driveC{"ZANDROFT_DRIVE_C", scratch.root()};
    TestDoor test;
};

// All three names fit the pattern when case is ignored. 'B' (0x42) sorts before 'b' (0x62), so
// BBS1.TXT wins although it was created last. The name found replaces the pattern in searchFile,
// and the open then uses that name.
TEST_F(ListFilesTest, AWildcardResolvesToTheByteOrderFirstMatchForGood) {
    list("bbs2.txt", "second\r\n");
    list("bbs1.txt", "lower\r\n");
    list("BBS1.TXT", "upper\r\n");
    select("BBS*.TXT");
    resolveListFile(test.door);
    EXPECT_FALSE(test.door.search.listUnavailable);
    EXPECT_EQ(test.door.search.searchFile, "BBS1.TXT");

    std::unique_ptr<TextFile> file = openListFile(test.door);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readTextLine(), "upper");
    EXPECT_TRUE(test.serial.sent.empty());
}

// The flag a signal sets is never cleared, so the look-up runs in a child process.
TEST_F(ListFilesTest, ATerminateSignalEndsTheFolderScanOfTheAvailabilityCheck) {
    list("bbs1.txt");
    select(std::string(100'000, '*') + "BBS*.TXT");
    EXPECT_EXIT(
        {
            signals::install();
            std::raise(SIGTERM);
            try {
                // Exit code 0 is reached only through SessionInterrupted; a look-up that returns
                // normally ends in 1. The handler has to be installed before the raise, or
                // SIGTERM's default action would kill the child without an exit code.
                resolveListFile(test.door);
            } catch (const SessionInterrupted&) {
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ListFilesTest, AListInAFolderBelowTheListPathKeepsItsFolder) {
    scratch.dir("Lists/West");
    list("West/west1.lst", "west\r\n");
    select("WEST\\W*.LST");
    resolveListFile(test.door);
    EXPECT_FALSE(test.door.search.listUnavailable);
    // The folder part stays as it was selected, while the last part takes the spelling found on
    // disk.
    EXPECT_EQ(test.door.search.searchFile, "WEST\\west1.lst");
    std::unique_ptr<TextFile> file = openListFile(test.door);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readTextLine(), "west");
}

TEST_F(ListFilesTest, LongNamesAndNamesWithBlanksAtTheEndsStillOpen) {
    for (const std::string name : {"a_list_with_a_long_name.txt", " spaced.txt ", "  lead.txt"}) {
        list(name, "first line\r\n");
        // Leading blanks are cut here and the rest is cut at its next blank: " spaced.txt " gives
        // "spaced.txt " and then the pattern "*spaced.txt*". In a name without a further blank,
        // find returns npos and substr keeps it whole.
        std::string core = name.substr(name.find_first_not_of(' '));
        select("*" + core.substr(0, core.find(' ')) + "*");  // matches only that name
        resolveListFile(test.door);
        EXPECT_FALSE(test.door.search.listUnavailable) << name;
        EXPECT_EQ(test.door.search.searchFile, name);
        std::unique_ptr<TextFile> file = openListFile(test.door);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->readTextLine(), "first line");
        resolveListFile(test.door);  // the check before the next menu finds it again
        EXPECT_FALSE(test.door.search.listUnavailable) << name;
        std::remove(scratch.path("Lists/" + name).c_str());
    }
}

TEST_F(ListFilesTest, AListThatMatchesNothingIsUnavailable) {
    list("other.txt");
    for (const char* listFile : {"GONE.TXT", "*.DOC"}) {
        select(listFile);
        // Reset in each round, so that a true afterwards can only come from this look-up.
        test.door.search.listUnavailable = false;
        resolveListFile(test.door);
        EXPECT_TRUE(test.door.search.listUnavailable) << listFile;
        // A failed look-up leaves the selection untouched, wildcard included.
        EXPECT_EQ(test.door.search.searchFile, listFile);
    }
    test.door.config.listPath = "C:\\NOWHERE\\";
    // This name does exist in the LISTS folder, so only the missing folder can make the look-up
    // fail.
    select("OTHER.TXT");
    test.door.search.listUnavailable = false;
    resolveListFile(test.door);
    EXPECT_TRUE(test.door.search.listUnavailable);
}

TEST_F(ListFilesTest, ADirectoryPassesTheCheckButCannotBeOpened) {
    scratch.dir("Lists/Regions.Lst");
    select("*.LST");
    resolveListFile(test.door);
    // The flag must still be false here, or the check after the open would not show that
    // openListFile set it.
    ASSERT_FALSE(test.door.search.listUnavailable);
    EXPECT_EQ(test.door.search.searchFile, "Regions.Lst");

    EXPECT_EQ(openListFile(test.door), nullptr);
    EXPECT_TRUE(test.door.search.listUnavailable);
    EXPECT_EQ(test.serial.sent, yellow + " Unable to find the list you selected.\r\n" + yellow +
                                    " Please leave a note for the SYSOP.\r\n\r\n");
    EXPECT_EQ(test.screen(), " Unable to find the list you selected.\n Please leave a note for the SYSOP.");
    EXPECT_EQ(test.clock.sleeps, 0);  // no pause follows this message
}

TEST_F(ListFilesTest, EveryFailedOpenGivesTheSameTwoLines) {
    list("here.txt");
    struct Case {
        const char* listPath;
        const char* searchFile;
    };
    const Case cases[] = {
        {"C:\\LISTS\\", "GONE.TXT"},      // removed after the check
        {"C:\\NOWHERE\\", "HERE.TXT"},    // missing directory
        {"C:\\LISTS\\HERE.TXT\\", "X"},   // a file where a directory should be
    };
    for (const Case& c : cases) {
        // The drive mapping comes from the fixture's environment variable, so it holds for this
        // second door too. No case goes through resolveListFile first: the open alone has to
        // notice the failure.
        TestDoor local;  // a local session: the same lines, only on the console
        local.door.config.listPath = c.listPath;
        local.door.search.searchFile = c.searchFile;
        EXPECT_EQ(openListFile(local.door), nullptr) << c.listPath << c.searchFile;
        EXPECT_TRUE(local.door.search.listUnavailable);
        EXPECT_EQ(local.screen(), " Unable to find the list you selected.\n Please leave a note for the SYSOP.");
        EXPECT_TRUE(local.serial.sent.empty());
    }
}

// Records the clock's sleeps at the time the console was last drawn.
class RecordingView : public ConsoleView {
public:
    explicit RecordingView(FakeClock& clock) : clock_(clock) {}
    // -1 means never drawn, which keeps that apart from 0, drawn before any sleep. A later flush
    // overwrites the value, so 0 at the end also rules out a redraw after a sleep.
    int sleepsAtFlush = -1;
    void update(const Console&) override {}
    void flush(const Console&) override { sleepsAtFlush = clock_.sleeps; }

private:
    FakeClock& clock_;
};

TEST(ShowListUnavailable, ShowsTheMessageThenSleepsFourSecondsThatNoKeyShortens) {
    struct Case {
        int hour, minute, second;
        long nanosecond;
    };
    // Midday, and a pause that runs across midnight: it still ends after four seconds.
    for (const Case& c : {Case{12, 0, 0, 300'000'000}, Case{23, 59, 58, 500'000'000}}) {
        TestDoor test;
        RecordingView view(test.clock);
        // This door shares the clock, keyboard and serial line of test but draws on the recording
        // view. The terminal state that makeRemote sets up in test.door is therefore copied over
        // below.
        Door door{Host{test.clock, test.keyboard, view, test.serial}};
        test.makeRemote(true);
        door.term = test.door.term;
        door.carrierHandlerArmed = true;
        // The second case starts at 23:59:58.5 and should end at 00:00:02.5, where the time of day
        // is smaller than at the start.
        test.clock.set(c.hour, c.minute, c.second, c.nanosecond);
        // Two keys and one serial byte wait before the pause begins; the counts at the end show
        // that they are still there, neither read nor dropped.
        test.keyboard.type("  ");
        test.serial.feed("\r");
        door.search.listUnavailable = true;

        showListUnavailable(door);

        EXPECT_FALSE(door.search.listUnavailable);
        EXPECT_EQ(test.serial.sent, "\r\n" + yellow + "Sorry ... that file is unavailable - please tell the SYSOP.\r\n\r\n");
        EXPECT_EQ(view.sleepsAtFlush, 0);  // drawn before the first sleep
        EXPECT_GT(test.clock.sleeps, 0);
        EXPECT_GE(test.clock.slept, std::chrono::seconds(4));
        // The sleeps may overshoot the four seconds by less than 10 ms in total.
        EXPECT_LT(test.clock.slept, std::chrono::milliseconds(4010));
        EXPECT_EQ(test.keyboard.keys.size(), 2u);  // nothing read
        EXPECT_EQ(test.serial.incoming.size(), 1u);
    }
}

int sleepsOfAnUnavailableListAfterASignal() { return sleepsWithASignal(showListUnavailable); }

// In a child process, as the door ends after a signal.
TEST(ShowListUnavailable, ASignalEndsThePauseAtOnce) {
    // The number of sleeps leaves the child as its exit code, since the parent cannot see the
    // child's variables. The signal flag stays set only in the child.
    EXPECT_EXIT(std::_Exit(sleepsOfAnUnavailableListAfterASignal()), ::testing::ExitedWithCode(1), "")
        << "the one sleep the signal cut short, and no other";
}

}  // namespace
