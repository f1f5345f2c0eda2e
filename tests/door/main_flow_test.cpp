// The whole run on the fake host: start-up order, the loop of menus and the ways out it takes.
#include "door/main_flow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/fake_host.h"
#include "fakes/scoped_env.h"
#include "host/system_environment.h"
#include "records/event_log.h"
#include "session/node_dir.h"

namespace {

// The last line gets its CR LF too, and an empty string becomes a blank line. The drop files below
// depend on that, since their fields are told apart by line position.
std::string crlf(std::initializer_list<std::string> lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    return all;
}

std::string localDoorSys(const std::string& pageLength = "0", const std::string& minutesLeft = "60") {
    return crlf({"COM0:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER", "", "", "", "", "30", "1",
                 "", "3600", minutesLeft, "GR", pageLength});
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class MainFlow : public NodeDir {
protected:
    // The base class sets up the node directory first, because the files written next go into it.
    // Tests may overwrite or remove these files before they start the door, which reads them when
    // it runs.
    void SetUp() override {
        NodeDir::SetUp();
        // A LISTNAME begins a new list and the lines after it describe that list. The second one
        // has no LISTFILE, which gives the menu an entry 2 that can be chosen but not searched.
        write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                    "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=20",
                                    "LISTNAME=No file here"}));
        // The columns must agree with the configuration: the number fills columns 1 to 12, the
        // name starts at 14 and the state at 20. Beta is a letter shorter than Alpha, hence its
        // second blank.
        write("BOARDS.TXT", crlf({"HEADER", "---", "212-555-0001 Alpha NY", "415-555-0002 Beta  CA"}));
        write("DOOR.SYS", localDoorSys());
    }

    // Runs the door on the typed keys; the screen as it stands when the keys ran out or the run
    // ended.
    int run(TestDoor& t, const std::string& keys) {
        t.keyboard.type(keys);
        try {
            return runDoor(t.door);
        } catch (const ScriptExhausted&) {
            return -1;
        }
    }
    // A caller who never types: each wait for a key is noted with its time limit and lets the whole
    // limit pass on the clock; a wait without a limit ends the script.
    static void silentCaller(TestDoor& t, std::vector<int>& timeouts) {
        t.keyboard.whenSilent = [&t, &timeouts](int timeoutMs) {
            timeouts.push_back(timeoutMs);
            if (timeoutMs < 0) throw ScriptExhausted{};
            t.clock.pass(std::chrono::milliseconds(timeoutMs));
        };
    }
    // Runs a session to its first question; the log's notice stands once on the local screen, below
    // the welcome lines, and never reaches the caller. Gives the screen for more checks.
    std::string screenWithLogNotice(TestDoor& t, const std::string& notice) {
        EXPECT_EQ(run(t, ""), -1);
        const std::string screen = t.screen();
        EXPECT_EQ(count(screen, notice), 1) << screen;
        EXPECT_LT(screen.find("Welcome"), screen.find(notice));
        EXPECT_EQ(t.serial.sent.find("ZANDROFT_LOG"), std::string::npos) << "never sent to the caller";
        return screen;
    }
};

std::string joinedLog(const TestDoor& t) {
    std::string all;
    for (const std::string& line : t.log.lines) all += line + "\n";
    return all;
}


TEST_F(MainFlow, FirstListMenuStandsBelowTheWelcomeAndLaterOnesOnAClearedScreen) {
    TestDoor t;
    EXPECT_EQ(run(t, ""), -1);
    std::string first = t.screen();
    EXPECT_NE(first.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << first;
    EXPECT_NE(first.find(" Scripted serial line"), std::string::npos) << "the kit's identification";
    EXPECT_LT(first.find("Welcome"), first.find(" Which list would you like to search:"));

    TestDoor again;
    // Only two lists are configured, so 9 is refused. The count of one below shows that the first
    // menu was cleared away and not left above the second.
    EXPECT_EQ(run(again, "9\r"), -1);  // not a number shown: the menu again
    EXPECT_EQ(again.screen().find("Welcome"), std::string::npos) << again.screen();
    EXPECT_EQ(count(again.screen(), " Which list would you like to search:"), 1);
}

TEST_F(MainFlow, EveryTransitionOfTheMenus) {
    struct Case {
        const char* name;
        const char* keys;
        const char* lastScreenHolds;  // the screen when the keys ran out
        int menusShown;               // list menus drawn on that last screen
    };
    // A list number needs Return, while a mode is a single key. In "1\rkalpha\r " the 1 and Return
    // choose the list, k asks for a key word, alpha and Return search for it, and the final space
    // answers the wait after the search.
    const Case cases[] = {
        {"entry without a file redraws the list menu", "2\r", " Which list would you like to search:", 1},
        {"M leads back to the list menu", "1\rm", " Which list would you like to search:", 1},
        {"a key the list lacks does nothing", "1\rx", " Select search mode:", 0},
        {"empty area answer: the mode menu", "1\ra\r", " Select search mode:", 0},
        {"rejected area answer repeats below", "1\ra099\r", "099", 0},
        {"state answer of one letter: the mode menu", "1\rsn\r", " Select search mode:", 0},
        {"a finished search: the mode menu of the same list", "1\rkalpha\r ", " Select search mode:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoor t;
        EXPECT_EQ(run(t, c.keys), -1);
        const std::string screen = t.screen();
        EXPECT_NE(screen.find(c.lastScreenHolds), std::string::npos) << screen;
        EXPECT_EQ(count(screen, " Which list would you like to search:"), c.menusShown) << screen;
    }
    // Both prompts must be on the same screen: a rejected code is followed by a new question below
    // it, with no clearing in between.
    TestDoor repeat;
    run(repeat, "1\ra099\r");
    EXPECT_EQ(count(repeat.screen(), " Enter 3 DIGIT AREA CODE to search for:"), 2) << repeat.screen();
}

TEST_F(MainFlow, ZeroLeavesWithStatusZeroAndTheClosingLine) {
    TestDoor t;
    // The keys go into the first list, back with M, and then leave with 0, so the exit is tested
    // from a list menu that was entered again and not from the first one.
    EXPECT_EQ(run(t, "1\rm0\r"), 0);
    EXPECT_NE(t.screen().find("  Returning to main menu."), std::string::npos);
    EXPECT_TRUE(t.door.ending);
    EXPECT_EQ(t.door.console.scrollBottom(), 25) << "the whole screen scrolls again";
}

TEST_F(MainFlow, ExpiredTimeIsActedOnOnlyAtTheListMenuReentry) {
    // A page length switches the time check on; the stamp is already past.
    std::remove("DOOR.SYS");
    // DOOR.SYS is preferred when both files exist, so it had to be removed for this one to be
    // read. The 23 is the page length, and the 11:00 in the last line is an hour before the 12:00
    // that the clock is set to.
    write("CALLINFO.BBS", crlf({"JOHN DOE", "3", "", "20", "45", "GR", "", "", "", "", "", "", "", "", "", "", "",
                                "", "", "", "", "", "23", "", "", "", "8", "LOCAL", "COM0", "", "9600", "", "",
                                "12/23/26 11:00"}));
    TestDoor t;
    t.clock.set(12, 0, 0);
    // K leads to a prompt within the list, so the expired flag is set but nobody acts on it. The
    // second run differs only in its last key: M enters the list menu again, and there the session
    // ends with status 0.
    EXPECT_EQ(run(t, "1\rk"), -1);
    EXPECT_TRUE(t.door.term.timeExpired);
    EXPECT_NE(t.screen().find(" Enter Key Word to search for:"), std::string::npos) << "the prompt still runs\n" << t.screen();

    TestDoor expired;
    expired.clock.set(12, 0, 0);
    EXPECT_EQ(run(expired, "1\rm"), 0);
    const std::string screen = expired.screen();
    EXPECT_NE(screen.find(" Sorry, JOHN - your time has expired for this call."), std::string::npos) << screen;
    EXPECT_NE(screen.find("  Returning to main menu."), std::string::npos) << screen;
}

// Keys typed at a human pace: an empty entry stands for a pause in which the clock moves on.
class PausingKeyboard : public FakeKeyboard {
public:
    // The clock must be the one given to the Host, otherwise a pause here would not move the time
    // that the door reads. It is held by reference and has to outlive the keyboard.
    PausingKeyboard(FakeClock& clock, std::chrono::nanoseconds pause) : clock_(clock), pause_(pause) {}
    std::string poll() override {
        // The empty entry is taken off the queue before the clock moves, so each pause happens
        // once. The poll then returns nothing, as if no key had been pressed yet, and the next
        // poll goes on with the key behind it.
        if (!keys.empty() && keys.front().empty()) {
            keys.pop_front();
            clock_.pass(pause_);
            return {};
        }
        return FakeKeyboard::poll();
    }

private:
    FakeClock& clock_;
    std::chrono::nanoseconds pause_;
};

TEST_F(MainFlow, ADoorSysCallerIsSentOffAtTheListMenuOnceTheMinutesAreUsed) {
    // One minute left and paging on, so that the line ends test the time.
    write("DOOR.SYS", localDoorSys("23", "1"));
    const std::string sorry = " Sorry, ANNE - your time has expired for this call.";
    // The list, a pause, then an empty key-word answer (the mode menu again) and M.
    auto session = [&](std::chrono::seconds pause, bool& expiredAtModeMenu) {
        TestDoor t;
        PausingKeyboard keyboard(t.clock, pause);
        Door door{Host{t.clock, keyboard, t.view, t.serial, noEventLog(), systemEnvironment()}};
        for (const char* key : {"1", "\r", "", "k", "\r"}) keyboard.keys.emplace_back(key);
        keyboard.lineHasInput = [&keyboard, &door, &expiredAtModeMenu] {
            // The keys have run out at the mode menu: M has not been typed yet.
            expiredAtModeMenu = door.term.timeExpired;
            if (expiredAtModeMenu) keyboard.keys.emplace_back("m");
            return expiredAtModeMenu;
        };
        const int status = [&] {
            try {
                return runDoor(door);
            } catch (const ScriptExhausted&) {
                return -1;
            }
        }();
        std::string screen;
        for (int r = 1; r <= 23; ++r) {
            for (int c = 1; c <= 80; ++c) screen.push_back(static_cast<char>(door.console.cell(r, c).ch));
        }
        return std::make_pair(status, screen);
    };

    bool expired = false;
    auto [status, screen] = session(std::chrono::seconds(61), expired);
    EXPECT_TRUE(expired) << "the time check ran at the mode menu's line ends";
    EXPECT_EQ(status, 0);
    EXPECT_NE(screen.find(sorry), std::string::npos) << screen;
    EXPECT_NE(screen.find("  Returning to main menu."), std::string::npos) << screen;

    auto [stillOn, stillScreen] = session(std::chrono::seconds(59), expired);
    EXPECT_FALSE(expired);
    EXPECT_EQ(stillOn, -1) << "still at the mode menu";
    EXPECT_EQ(stillScreen.find(sorry), std::string::npos);
}

TEST_F(MainFlow, DoorSysWinsOverCallInfo) {
    // The two files name different callers, so the first name shows which one was read: ANNE is
    // from DOOR.SYS, JOHN would be from here.
    write("CALLINFO.BBS", crlf({"JOHN DOE"}));
    TestDoor t;
    run(t, "");
    EXPECT_EQ(t.door.dropFileName, "DOOR.SYS");
    EXPECT_EQ(t.door.caller.firstName, "ANNE");
}

TEST_F(MainFlow, BadListPathIsReportedOnlyAfterTheWholeFileWasRead) {
    // The bad path stands before the list name. A list count of 1 afterwards shows that reading
    // went on past it. The status is 0 here as well, so only the screen tells this ending from a
    // normal one.
    write("ZANDROFT.CFG", crlf({"LISTPATH=\\LISTS", "LISTNAME=Boards"}));
    TestDoor t;
    EXPECT_EQ(run(t, ""), 0);
    EXPECT_NE(t.screen().find(" Configuration file in wrong format."), std::string::npos) << t.screen();
    EXPECT_EQ(t.door.config.listCount, 1);

    // An overflow later in the same file is an error of its own, reached before the report.
    write("ZANDROFT.CFG", crlf({"LISTPATH=\\LISTS", "LISTNAME=Boards", "AREACOLUMN=40000"}));
    TestDoor overflow;
    EXPECT_EQ(run(overflow, ""), 0);
    EXPECT_NE(overflow.screen().find("Error type: 6  has occurred."), std::string::npos) << overflow.screen();
    EXPECT_EQ(overflow.screen().find("wrong format"), std::string::npos);
}

// The sysop's side of a host set up the way a trial found it: what the log and the notices got.
class RecordingLog : public EventLog {
public:
    std::vector<std::string> lines;
    // The text is copied, since a string_view need not stay valid after the call.
    void writeLine(std::string_view event) override { lines.emplace_back(event); }
    // The part has to lie within one logged line; text split over two lines is not found.
    bool mentions(const std::string& part) const {
        for (const std::string& line : lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

class KeylessKeyboard : public FakeKeyboard {
public:
    // Giving a reason is what marks the keyboard as absent. The same text is expected later in the
    // log and in the notice to the sysop.
    std::string noKeysReason() const override { return "standard input is not a terminal"; }
};

class SysopView : public NullView {
public:
    std::string usedInstead;
    std::string whyInstead;
    std::string broken;
    std::vector<std::string> notes;
    std::string fallbackType() const override { return usedInstead; }
    std::string fallbackReason() const override { return whyInstead; }
    std::string failure() const override { return broken; }
    void noteForSysop(std::string_view text) override { notes.emplace_back(text); }
};

// Runs the door on its own host parts; the exit status (-1 when the door waited for a key that
// never came) and the whole screen.
std::pair<int, std::string> runOn(FakeClock& clock, Keyboard& keyboard, ConsoleView& view, SerialKit& kit,
                                  EventLog& log) {
    Door door{Host{clock, keyboard, view, kit, log, systemEnvironment()}};
    int status = -1;
    try {
        status = runDoor(door);
    } catch (const ScriptExhausted&) {
    }
    std::string screen;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) screen.push_back(static_cast<char>(door.console.cell(r, c).ch));
    }
    return {status, screen};
}

TEST_F(MainFlow, ALocalSessionWithoutAKeyboardEndsAtOnce) {
    TestDoor t;
    KeylessKeyboard keyboard;
    SysopView view;
    RecordingLog log;
    auto [status, screen] = runOn(t.clock, keyboard, view, t.serial, log);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(keyboard.waits, 0) << "no wait for a key that cannot come";
    EXPECT_EQ(screen.find("Welcome"), std::string::npos) << screen;
    EXPECT_NE(screen.find("  Returning to main menu."), std::string::npos) << screen;
    EXPECT_TRUE(log.mentions("no keyboard")) << "the log says why";
    EXPECT_TRUE(log.mentions("standard input is not a terminal"));
    // An ASSERT stops the test here if the count is wrong, because the next line reads notes[0].
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_NE(view.notes[0].find("standard input is not a terminal"), std::string::npos);
    EXPECT_EQ(t.clock.sleeps, 0) << "no pause on the way out";
}

TEST_F(MainFlow, ARemoteSessionNeedsNoKeyboard) {
    const char* saved = std::getenv("WCPORTID");
    // The value is copied because the setenv below may make the pointer from getenv invalid.
    const std::string previous = saved != nullptr ? saved : "";
    setenv("WCPORTID", "1", 1);
    // Ten lines are enough to reach the list menu; the file ends after the caller's name. COM1:
    // instead of COM0: makes the session remote.
    write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "19200", "Y", "N", "Y", "Y", "ANNE TESTER"}));
    TestDoor t;
    KeylessKeyboard keyboard;
    SysopView view;
    RecordingLog log;
    auto [status, screen] = runOn(t.clock, keyboard, view, t.serial, log);
    // The variable is put back before the first check. It is removed if it was not set at the
    // start, since leaving it empty would be a different state for later tests.
    if (saved != nullptr) setenv("WCPORTID", previous.c_str(), 1);
    else unsetenv("WCPORTID");
    EXPECT_EQ(status, -1) << "waiting for the caller at the list menu";
    EXPECT_NE(t.serial.sent.find(" Which list would you like to search:"), std::string::npos);
    EXPECT_FALSE(log.mentions("no keyboard"));
}

TEST_F(MainFlow, TheSysopsTerminalTypeIsLoggedWhenAFallbackDrawsAndEndsTheSessionWhenNoneCan) {
    TestDoor fallback;
    SysopView view;
    view.usedInstead = "ansi";
    // The log is expected to join this reason and the type above into one line, with the reason
    // first.
    view.whyInstead = "the terminal type dumb (TERM) cannot move the cursor (cup)";
    RecordingLog log;
    auto [status, screen] = runOn(fallback.clock, fallback.keyboard, view, fallback.serial, log);
    EXPECT_EQ(status, -1) << "the session goes on";
    EXPECT_NE(screen.find(" Welcome, ANNE, to Zandroft"), std::string::npos) << screen;
    EXPECT_TRUE(log.mentions("the terminal type dumb (TERM) cannot move the cursor (cup): the local screen uses ansi"));

    std::remove("ZANDROFT.CFG");  // not even looked for
    TestDoor none;
    SysopView broken;
    broken.broken = "no local screen: the terminal type unknownterm (TERM) is unknown to the system, ansi is unknown "
                    "to the system";
    RecordingLog brokenLog;
    auto [ended, last] = runOn(none.clock, none.keyboard, broken, none.serial, brokenLog);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(none.keyboard.waits, 0);
    // With the configuration file removed, this message would appear if the door had looked for
    // it. Its absence proves that the screen is tested first.
    EXPECT_EQ(last.find("Unable to locate configuration file"), std::string::npos) << last;
    EXPECT_NE(last.find("  Returning to main menu."), std::string::npos) << last;
    EXPECT_TRUE(brokenLog.mentions("unknownterm"));
}

// A keyboard that fails the way an unexpected fault in the host would.
template <typename Failure>
class FailingKeyboard : public FakeKeyboard {
public:
    // The fault comes with the first poll, so the door is already past reading its files. Failure
    // must be constructible from a string literal.
    std::string poll() override { throw Failure("host fault"); }
};

// std::bad_alloc has no standard constructor that takes a text, so this type accepts one and drops
// it. Being derived from bad_alloc, it is still caught as one.
struct OutOfMemory : std::bad_alloc {
    explicit OutOfMemory(const char*) {}
};

TEST_F(MainFlow, UnexpectedExceptionsEndThroughTheErrorHandler) {
    auto check = [&](const std::string& line, auto keyboard) {
        TestDoor t;
        Door door{Host{t.clock, keyboard, t.view, t.serial, noEventLog(), systemEnvironment()}};
        EXPECT_EQ(runDoor(door), 0);
        std::string screen;
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) screen.push_back(static_cast<char>(door.console.cell(r, c).ch));
        }
        EXPECT_NE(screen.find(line), std::string::npos) << line;
        EXPECT_NE(screen.find("  Returning to main menu."), std::string::npos);
        EXPECT_GE(t.clock.slept, std::chrono::seconds(2)) << "the three-second wait";
    };
    check("Error type: 5  has occurred.", FailingKeyboard<std::runtime_error>{});
    check("Error type: 7  has occurred.", FailingKeyboard<OutOfMemory>{});
}

TEST_F(MainFlow, ZandroftCfgIsTheConfigurationUsedAsWritten) {
    // The directory lies beside the node's own, so the test removes it itself at the end.
    std::filesystem::create_directories("../shared-config");
    // Binary mode keeps the CR LF pairs as they are. The stream is closed at the end of the
    // statement, before any run reads the file.
    std::ofstream(std::filesystem::current_path() / "../shared-config/ZANDROFT.CFG", std::ios::binary)
        << crlf({"BBSNAME=Shared Board", "LISTNAME=Shared list"});
    const std::string absolute = (std::filesystem::current_path() / "../shared-config/ZANDROFT.CFG").string();
    struct Case {
        const char* name;
        // nullopt leaves the variable unset, while "" sets it to nothing. Both must lead to the
        // node's own file. A path that is set but not found gives an error instead, with no return
        // to that file.
        std::optional<std::string> setting;
        const char* screenHolds;
    };
    const Case cases[] = {
        {"unset: the node's own file", std::nullopt, "Return to Test Board"},
        {"empty: the node's own file", "", "Return to Test Board"},
        {"relative to the current directory", "../shared-config/ZANDROFT.CFG", "Return to Shared Board"},
        {"absolute", absolute, "Return to Shared Board"},
        {"not matched without regard to case", "../shared-config/zandroft.cfg", " Unable to locate configuration file."},
        {"missing, though the node has its own", "../shared-config/NONE.CFG", " Unable to locate configuration file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting lasts for one pass of the loop, so no case sees the value of the case before
        // it.
        ScopedEnv setting("ZANDROFT_CFG", c.setting);
        TestDoor t;
        run(t, "");
        EXPECT_NE(t.screen().find(c.screenHolds), std::string::npos) << t.screen();
    }
    std::filesystem::remove_all("../shared-config");
}

TEST_F(MainFlow, ALogThatWouldNotOpenIsToldOnceOnTheLocalScreen) {
    const std::string failure = "/log/door.fifo: No such device or address";
    const std::string notice = " Unable to open the log (ZANDROFT_LOG) " + failure;
    // Below the welcome lines, where it stays in view until the first list is chosen.
    TestDoor t;
    t.door.logFailure = failure;
    const std::string screen = screenWithLogNotice(t, notice);
    EXPECT_LT(screen.find(notice), screen.find(" Which list would you like to search:"));

    // A session that ends at start-up shows it with its own notice, before the closing line.
    std::remove("DOOR.SYS");
    TestDoor early;
    early.door.logFailure = failure;
    EXPECT_EQ(run(early, ""), 0);
    const std::string last = early.screen();
    EXPECT_EQ(count(last, notice), 1) << last;
    EXPECT_LT(last.find(" Unable to locate DOOR.SYS file."), last.find(notice));
    EXPECT_LT(last.find(notice), last.find("  Returning to main menu."));
}

TEST_F(MainFlow, AnIdleCallerIsSentBackToTheBbsByItsOwnWayOut) {
    struct Case {
        const char* setting;
        int status;  // -1: still waiting for a key when the script ran out
        std::vector<int> timeouts;
        const char* logged;
    };
    const Case cases[] = {
        {"5", 0, {300'000}, "way out: the caller was idle for 5 minutes"},
        {"1", 0, {60'000}, "way out: the caller was idle for 1 minute"},
        {"0", -1, {-1}, nullptr},
        {"", -1, {-1}, nullptr},
        {"ten", -1, {-1}, "ZANDROFT_IDLE_MINUTES=ten is not a number of minutes from 0 to 1000000: no idle limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ScopedEnv setting("ZANDROFT_IDLE_MINUTES", c.setting);
        TestDoor t;
        std::vector<int> timeouts;
        silentCaller(t, timeouts);
        EXPECT_EQ(run(t, ""), c.status);
        EXPECT_EQ(timeouts, c.timeouts);
        const std::string log = joinedLog(t);
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        if (c.status == 0) {
            EXPECT_NE(t.screen(25).find(" You have been idle too long - returning to the BBS.\n\n  Returning to main menu."),
                      std::string::npos)
                << t.screen(25);
            EXPECT_NE(log.find("exit, status 0"), std::string::npos) << log;
        }
    }
}

// Idle at a paging prompt: the closing lines ask nothing more, so the caller is sent off after one
// idle period, not kept for another at a second prompt; the same where the time runs out or the
// start fails with a page nearly full.
TEST_F(MainFlow, AnIdleCallerAtAPagingPromptIsSentOffWithoutAnotherPrompt) {
    ScopedEnv setting("ZANDROFT_IDLE_MINUTES", "1");
    // A page of one line is full again after any two line ends.
    for (const char* pageLength : {"3", "1"}) {
        write("DOOR.SYS", localDoorSys(pageLength));
        TestDoor t;
        std::vector<int> timeouts;
        silentCaller(t, timeouts);
        EXPECT_EQ(run(t, ""), 0) << pageLength;
        EXPECT_EQ(timeouts, std::vector<int>{60'000}) << pageLength;
        const std::string screen = t.screen(25);
        EXPECT_EQ(count(screen, "[C]ontinue"), 1) << pageLength << screen;
        EXPECT_NE(screen.find(" You have been idle too long - returning to the BBS.\n\n  Returning to main menu."),
                  std::string::npos)
            << pageLength << screen;
        EXPECT_NE(joinedLog(t).find("exit, status 0"), std::string::npos) << joinedLog(t);
    }
}

TEST_F(MainFlow, ALogThatStoppedTakingLinesIsToldOnceOnTheLocalScreen) {
    const std::string failure = "/log/door.log: No space left on device";
    const std::string notice = " Unable to write the log (ZANDROFT_LOG) " + failure;
    TestDoor t;
    t.log.failure = failure;
    screenWithLogNotice(t, notice);
}

}  // namespace
