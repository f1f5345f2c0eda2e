// readKey and readLine, from the local keyboard and from a caller on a scripted line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "records/door_error.h"
#include "terminal/input.h"
#include "terminal/output.h"
#include "terminal/paging.h"

namespace {

using namespace std::string_literals;

const std::string f1 = "\0;"s;    // NUL and the scan code of F1
const std::string left = "\0K"s;  // cursor left: its scan code is the letter K

struct FilterCase {
    const char* label;
    std::string allowed;
    // Read in this order. The test also checks that none is left over, so the last key has to be
    // the one that ends the read and those before it must be dropped.
    std::deque<std::string> keys;
    std::string result;
};

TEST(ReadKey, FiltersAndUpperCasesOnlyWithAllowedKeys) {
    // An allowed key is looked up whole. Against "KM" the pair NUL K is refused although K is in
    // the list, and m then matches as M. With "A" followed by the left-arrow pair, F1 is refused
    // and the left arrow is found as two adjacent characters. Against "\xe4" the key "\xc4" is
    // refused and "\xe4" comes back unchanged; an upper-casing that followed a Latin-1 locale
    // would turn it into "\xc4" and miss it.
    const FilterCase cases[] = {
        {"lower case accepted as upper", "A", {"b", "\r", " ", "a"}, "A"},
        {"no filter returns the key as typed", "", {"a"}, "a"},
        {"only the space bar", " ", {"x", "\r", " "}, " "},
        {"an extended key unfiltered", "", {f1}, f1},
        {"an extended key never matches a letter", "KM", {left, "m"}, "M"},
        {"an extended key whose pair is allowed", "A"s + left, {f1, left}, left},
        {"only a to z are upper-cased", "\xe4", {"\xc4", "\xe4"}, "\xe4"},
    };
    for (const FilterCase& c : cases) {
        TestDoor t;
        t.keyboard.keys = c.keys;
        EXPECT_EQ(readKey(t.door, c.allowed), c.result) << c.label;
        EXPECT_TRUE(t.keyboard.keys.empty()) << c.label;
        EXPECT_EQ(t.screen(), "") << c.label << ": no echo";
        EXPECT_EQ(t.door.console.cursorCol(), 1) << c.label;
    }
}

TEST(ReadKey, ARemoteSessionTakesKeysFromTheCallerAndLosesLocalOnes) {
    struct Case {
        const char* allowed;
        const char* result;
        std::size_t localKeysLeft;  // one local key is read, and lost, each time round
    };
    // Three local keys wait in both cases. Without a filter the caller's a ends the first round,
    // so one local key is lost and two are left. With "Q" the a is refused and q is taken as Q in
    // a second round, so two are lost and one is left.
    for (const Case& c : {Case{"", "a", 2}, Case{"Q", "Q", 1}}) {
        TestDoor t;
        t.makeRemote(true);
        t.keyboard.type("xyz");
        t.serial.feed("aq");
        EXPECT_EQ(readKey(t.door, c.allowed), c.result) << c.allowed;
        EXPECT_EQ(t.keyboard.keys.size(), c.localKeysLeft) << c.allowed;
        // In the unfiltered case q is still waiting on the line. It has to go, or the next read
        // would return it instead of running through the local keys.
        t.serial.incoming.clear();
        // With the line silent, each local key still queued is read and dropped until the script
        // has nothing more to give, which ends the wait with the exception.
        EXPECT_THROW(readKey(t.door, ""), ScriptExhausted) << "local keys are never returned";
        EXPECT_TRUE(t.keyboard.keys.empty());
        EXPECT_EQ(t.serial.sent, "") << "readKey echoes nothing";
    }
}

TEST(ReadKey, ALineFeedAfterEnterIsAKeyOnlyWithoutAFilter) {
    TestDoor t;
    t.makeRemote(false);
    // The first line feed is not in "K" and is dropped on the way to k. The second is left for the
    // unfiltered read, which returns whatever comes next.
    t.serial.feed("\nk\n");
    EXPECT_EQ(readKey(t.door, "K"), "K");
    EXPECT_EQ(readKey(t.door, ""), "\n");
}

TEST(ReadKey, ACarrierLossWhileWaitingEndsTheWait) {
    TestDoor t;
    t.makeRemote(false);
    t.serial.hangUpWhenInputEnds = true;
    // x is refused by the filter, so the read has to go back to waiting, and it is there that the
    // fake line drops its carrier.
    t.serial.feed("x");
    EXPECT_THROW(readKey(t.door, "Y"), CarrierLost);
}

// Keys that arrive only while the door is blocked waiting for them.
class ArrivingKeyboard : public FakeKeyboard {
public:
    std::deque<std::string> arrivals;
    std::deque<int> handles;
    std::deque<int> timeouts;
    // Delivers one key for each wait, so the number of recorded waits shows how often the door
    // blocked. The arguments are recorded before the throw, so the wait that finds no more
    // arrivals is counted too.
    void waitForInput(int lineHandle, int timeoutMs) override {
        handles.push_back(lineHandle);
        timeouts.push_back(timeoutMs);
        // Without this a read that nothing satisfies would call the wait again for ever.
        if (arrivals.empty()) throw ScriptExhausted{};
        keys.push_back(arrivals.front());
        arrivals.pop_front();
    }
};

// A line with modem lines: its carrier must be looked at every quarter second.
class HandleSerial : public ScriptedSerial {
public:
    // Any value other than -1 would do: -1 is what the door passes when it waits for the keyboard
    // alone.
    int waitHandle() const override { return 42; }
    int carrierCheckMs() const override { return 250; }
};

struct BlockingDoor {
    FakeClock clock;
    ArrivingKeyboard keyboard;
    NullView view;
    HandleSerial serial;
    // Declared last because members are initialised in order of declaration and the door is built
    // from the four fakes above it.
    Door door{Host{clock, keyboard, view, serial}};
};

TEST(ReadKey, BlocksOnTheSourcesAfterDrawingInsteadOfSpinning) {
    BlockingDoor local;
    // x is refused and y is taken as Y, which makes two waits and so two entries in each record
    // below.
    local.keyboard.arrivals = {"x", "y"};
    EXPECT_EQ(readKey(local.door, "Y"), "Y");
    EXPECT_EQ(local.keyboard.handles, (std::deque<int>{-1, -1})) << "the keyboard alone";
    EXPECT_EQ(local.keyboard.timeouts, (std::deque<int>{-1, -1})) << "no time limit";
    EXPECT_EQ(local.view.flushes, 2) << "drawn before each block";

    BlockingDoor remote;
    // Setting the port is enough to make the caller's line the source of keys and to bring its
    // handle and carrier period into the wait.
    remote.door.term.commPort = 1;
    remote.keyboard.arrivals = {"x"};
    EXPECT_THROW(readKey(remote.door, ""), ScriptExhausted) << "a local key never ends the wait";
    // The first wait delivers the local x, which is dropped; the second finds no arrivals and
    // throws. Both were given the line's handle and its period of 250 ms.
    EXPECT_EQ(remote.keyboard.handles, (std::deque<int>{42, 42})) << "the keyboard and the line";
    EXPECT_EQ(remote.keyboard.timeouts, (std::deque<int>{250, 250})) << "back in time to see DCD drop";
    EXPECT_TRUE(remote.keyboard.keys.empty());
}

// The idle limit on the fake clock: a caller who types `key` after `typesAfter` of silence (none
// when zero), then nothing more. Each wait that no key ends lasts its whole timeout.
struct IdleDoor {
    explicit IdleDoor(std::chrono::minutes limit, bool onLine, std::chrono::milliseconds typesAfter = {}) {
        door.idleLimit = limit;
        if (onLine) door.term.commPort = 1;
        // The lambda holds the address of this object, so an IdleDoor must stay where it was
        // built. It is mutable because it counts down its own copy of typesAfter from one wait to
        // the next.
        keyboard.whenSilent = [this, onLine, typesAfter](int timeoutMs) mutable {
            timeouts.push_back(timeoutMs);
            // A negative timeout would block without end on a clock that moves only when told to,
            // and the bound on the count stops a read that keeps asking for waits without reaching
            // its limit.
            if (timeoutMs < 0 || timeouts.size() > 1000) throw ScriptExhausted{};  // for ever, or spinning
            const std::chrono::milliseconds wait{timeoutMs};
            // The key falls within this wait, even if at its very end. The clock moves on by the
            // silence that was left, not by the whole timeout, and typesAfter drops to zero so
            // that the later waits stay silent.
            if (typesAfter.count() > 0 && typesAfter <= wait) {
                clock.pass(typesAfter);
                typesAfter = {};
                if (onLine) serial.feed("x");
                else keyboard.type("x");
                return;
            }
            // Carries the silence over to the next wait: 600 ms against waits of 250 ms leaves
            // 350, then 100, and the key comes 100 ms into the third wait.
            if (typesAfter.count() > 0) typesAfter -= wait;
            clock.pass(wait);
        };
    }
    std::vector<int> timeouts;
    FakeClock clock;
    FakeKeyboard keyboard;
    NullView view;
    HandleSerial serial;
    Door door{Host{clock, keyboard, view, serial}};
};

TEST(IdleLimit, ACallerWhoSendsNothingIsWokenForOnceAtTheLimit) {
    using std::chrono::minutes;
    IdleDoor local(minutes(5), false);
    const auto start = local.clock.steadyNow();
    EXPECT_THROW(readKey(local.door, ""), CallerIdle);
    // Five minutes are 300,000 ms, asked for in a single wait since a local session has no carrier
    // to look at in between.
    EXPECT_EQ(local.timeouts, (std::vector<int>{300'000})) << "one timed wait, not a loop of short ones";
    EXPECT_EQ(local.clock.steadyNow() - start, minutes(5));

    // A line whose carrier is looked at every quarter second keeps its period; the last wait is
    // cut to what is left.
    IdleDoor remote(minutes(1), true);
    // The limit holds in readLine as well as in readKey. One minute is 60,000 ms, which at 250 ms
    // a wait makes exactly 240 waits before the caller counts as idle.
    EXPECT_THROW(readLine(remote.door), CallerIdle);
    EXPECT_EQ(remote.timeouts.size(), 240u);
    EXPECT_EQ(std::count(remote.timeouts.begin(), remote.timeouts.end(), 250), 240);

    IdleDoor unlimited(minutes(0), false);
    // A limit of zero means none, so the wait is asked for with -1 and the fake ends it as a wait
    // for ever; CallerIdle is not thrown.
    EXPECT_THROW(readKey(unlimited.door, ""), ScriptExhausted);
    EXPECT_EQ(unlimited.timeouts, (std::vector<int>{-1})) << "no limit: the wait has none";
}

TEST(IdleLimit, EachKeyStartsTheCountAfresh) {
    using std::chrono::minutes;
    struct Case {
        const char* what;
        std::string allowed;  // for readKey; readLine when null
        // Picks readLine, which takes no filter, so allowed plays no part in that case.
        bool line;
    };
    for (const Case& c : {Case{"a key that is not asked for", "Y", false}, Case{"a key of an answer", "", true}}) {
        SCOPED_TRACE(c.what);
        // The key x comes after four minutes of silence. readKey refuses it because it waits for
        // Y, while readLine keeps it as part of the answer; both must go back to waiting.
        IdleDoor t(minutes(5), false, minutes(4));
        const auto start = t.clock.steadyNow();
        if (c.line) EXPECT_THROW(readLine(t.door), CallerIdle);
        else EXPECT_THROW(readKey(t.door, c.allowed), CallerIdle);
        EXPECT_EQ(t.clock.steadyNow() - start, minutes(9)) << "five minutes after the key";
        // Both waits ask for the full five minutes. Had the count run on through the key, the
        // second would have asked for the one minute left, 60,000 ms.
        EXPECT_EQ(t.timeouts, (std::vector<int>{300'000, 300'000}));
    }
}

struct LineCase {
    const char* label;
    std::string typed;
    std::string result;
    // The bytes the caller gets back. A removed character costs "\b \b", which steps back, blanks
    // the cell and steps back again; enter is echoed as CR LF and is not part of the result.
    std::string sent;
};

TEST(ReadLine, EditsAndEchoesOnBothSides) {
    const LineCase cases[] = {
        {"backspace removes the last character", "12\b3\r", "13", "12\b \b3\r\n"},
        {"delete works as backspace", "12\x7f\r", "1", "12\b \b\r\n"},
        {"backspace on an empty line does nothing", "\b\x7f\r", "", "\r\n"},
        {"enter at once", "\r", "", "\r\n"},
        {"control codes are ordinary characters", "a\tb\x1b\r", "a\tb\x1b", "a\tb\x1b\r\n"},
        {"a line feed after enter starts the next line", "\nc\r", "\nc", "\nc\r\n"},
    };
    for (const LineCase& c : cases) {
        TestDoor t;
        t.makeRemote(true);
        t.serial.feed(c.typed);
        EXPECT_EQ(readLine(t.door), c.result) << c.label;
        EXPECT_EQ(t.serial.sent, c.sent) << c.label << ": no colour in the echo";
        EXPECT_EQ(t.door.console.cursorCol(), 1) << c.label;

        TestDoor local;
        // The same characters typed locally, one key each. The remote screen serves as the
        // expected one, so the two sides cannot drift apart.
        for (char k : c.typed) local.keyboard.keys.emplace_back(1, k);
        EXPECT_EQ(readLine(local.door), c.result) << c.label << " (local)";
        EXPECT_EQ(local.serial.sent, "") << c.label;
        EXPECT_EQ(local.screen(), t.screen()) << c.label;
    }
}

// A headless session keeps no console model: the answer's echo and line end and the paging
// prompt's echo go to the caller alone, byte for byte as where a screen is shown.
TEST(ReadLine, AHeadlessSessionEchoesToTheCallerAloneAndTheSame) {
    // One input serves two reads: the answer ends at the carriage return and the n is left for the
    // paging prompt. The door is handed back by pointer so that it can be examined after the
    // session.
    auto session = [](bool headless) {
        auto t = std::make_unique<TestDoor>();
        t->makeRemote(true);
        t->view.headless = headless;
        t->serial.feed("ab\bc\rn");
        EXPECT_EQ(readLine(t->door), "ac");
        morePrompt(t->door);
        return t;
    };
    const std::unique_ptr<TestDoor> shown = session(false);
    const std::unique_ptr<TestDoor> headless = session(true);
    EXPECT_EQ(headless->serial.sent, shown->serial.sent);
    EXPECT_EQ(shown->row(1), "ac");
    // The prompt was drawn on row 2 and erased itself, leaving the cursor on the row below the
    // answer.
    EXPECT_EQ(shown->door.console.cursorRow(), 2);
    EXPECT_EQ(headless->screen(Console::rows), "");
    // The cursor has not moved from its starting place, so neither the echo nor the line end
    // reached the console model.
    EXPECT_EQ(headless->door.console.cursorRow(), 1);
    EXPECT_EQ(headless->door.console.cursorCol(), 1);
}

TEST(ReadLine, ShowsTheLineAfterThePrompt) {
    TestDoor t;
    t.makeRemote(false);
    putText(t.door, "Key Word to search for: ");
    t.serial.feed("moden\bm\r");
    EXPECT_EQ(readLine(t.door), "modem");
    EXPECT_EQ(t.row(1), "Key Word to search for: modem");
    EXPECT_EQ(t.door.term.lineCount, 0) << "the line end after enter is not counted";
}

TEST(ReadLine, ALongLineWrapsAndBackspaceWorksBackAcrossTheWrap) {
    TestDoor t;
    t.makeRemote(false);
    putText(t.door, "Key: ");
    const std::string word(80, 'w');
    // The prompt takes 5 columns, so 75 of the 80 letters fit on row 1 and 5 go to row 2. Seven
    // backspaces remove those 5 and 2 more from row 1, leaving 73. The new text starts at column
    // 79: "en" fills the row and "d" wraps.
    t.serial.feed(word + "\b\b\b\b\b\b\bend\r");
    std::string expected = word.substr(0, 73) + "end";
    EXPECT_EQ(readLine(t.door), expected);
    EXPECT_EQ(t.row(1), "Key: " + word.substr(0, 73) + "en");
    EXPECT_EQ(t.row(2), "d");
    std::string erasures;
    for (int i = 0; i < 7; ++i) erasures += "\b \b";
    // The wrap leaves no trace in the bytes sent: each backspace is the same three bytes on either
    // side of it.
    EXPECT_EQ(t.serial.sent, "Key: " + word + erasures + "end\r\n");
}

TEST(ReadLine, ALocalExtendedKeyEntersBothCharacters) {
    TestDoor t;
    // F1 goes into the answer as two characters, NUL and the semicolon. The backspace takes away
    // the semicolon alone, so the answer is a followed by NUL.
    t.keyboard.keys = {"a", f1, "\b", "\r"};
    EXPECT_EQ(readLine(t.door), "a\0"s);
    EXPECT_EQ(t.door.console.cell(1, 1).ch, 'a');
    EXPECT_EQ(t.door.console.cell(1, 2).ch, 0) << "the NUL is shown as its glyph";
    EXPECT_EQ(t.door.console.cell(1, 3).ch, ' ') << "one backspace removed the scan code";
}

TEST(ReadLine, AnAnswerStopsGrowingAtTheCapWhileBackspaceAndEnterStillWork) {
    constexpr std::size_t cap = 4096;
    std::string typed;
    for (int i = 0; i < 10'000; ++i) typed += static_cast<char>('a' + i % 26);
    const std::string kept = typed.substr(0, cap);
    struct Case {
        const char* label;
        std::string after;  // typed after the 10,000 keys
        std::string result;
        std::string echoAfterCap;
    };
    // Of the 10,000 keys the first 4,096 are kept and the other 5,904 are dropped without an echo.
    // In the second case the backspace makes room for X, after which the answer is full again and
    // Y is dropped like the rest.
    const Case cases[] = {
        {"enter at the cap", "\r", kept, "\r\n"},
        {"backspace frees one place", "\bXY\r", kept.substr(0, cap - 1) + "X", "\b \bX\r\n"},
        {"delete works at the cap too", "\x7f\x7f\r", kept.substr(0, cap - 2), "\b \b\b \b\r\n"},
    };
    for (const Case& c : cases) {
        TestDoor t;
        t.makeRemote(false);
        t.serial.feed(typed + c.after);
        EXPECT_EQ(readLine(t.door), c.result) << c.label;
        EXPECT_EQ(t.serial.sent.size(), cap + c.echoAfterCap.size()) << c.label;
        EXPECT_EQ(t.serial.sent.substr(0, cap), kept) << c.label << ": the echo of what was kept";
        EXPECT_EQ(t.serial.sent.substr(cap), c.echoAfterCap) << c.label;
        // The dropped keys are still taken off the line, so they cannot turn up as the answer to a
        // later question.
        EXPECT_TRUE(t.serial.incoming.empty()) << c.label;
    }

    // A local extended key that would pass the cap is dropped whole, not cut in two.
    TestDoor local;
    // Fills 4,095 places and leaves one. F1 needs two, so neither of its characters is entered and
    // the answer ends with the last k.
    for (std::size_t i = 0; i + 1 < cap; ++i) local.keyboard.keys.emplace_back("k");
    local.keyboard.keys.push_back(f1);
    local.keyboard.keys.emplace_back("\r");
    EXPECT_EQ(readLine(local.door), std::string(cap - 1, 'k'));
}

}  // namespace
