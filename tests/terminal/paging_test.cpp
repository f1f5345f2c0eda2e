// Page accounting at every line end: the paging prompt and the caller's time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fakes/fake_host.h"
#include "records/door_error.h"
#include "terminal/output.h"
#include "terminal/paging.h"

namespace {

using namespace std::string_literals;

const std::string yellow = "\x1b[1;33;40m";
// 32 characters long, which is where the counts of erasures in the tests below come from: 32 for
// the prompt and one more for an echoed answer.
const std::string prompt = " [C]ontinue, [S]top, [N]onstop: ";

// Steps back, blanks the cell and steps back again for each character, which is how the door takes
// the prompt off the caller's screen.
std::string erasures(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += "\b \b";
    return bytes;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A remote caller without colour, so the bytes sent are the lines, the prompts and the answers.
struct PagedDoor : TestDoor {
    // The answers wait on the line from the start and are read only when a prompt asks. Each test
    // feeds as many as it expects prompts, since a prompt that finds none ends in an exception.
    explicit PagedDoor(std::int32_t pageLength, const std::string& answers = "") {
        makeRemote(false);
        door.caller.pageLength = pageLength;
        serial.feed(answers);
    }
    void lines(int count) {
        for (int i = 0; i < count; ++i) putLine(door, "L");
    }
};

TEST(Paging, ThePromptFollowsTheLineEndAfterAFullPage) {
    PagedDoor t(3, "cc");
    // With a length of 3 the prompt comes once the count passes it, after the fourth line. The
    // answer sets the count back to zero, so eight lines make two equal pages, the second prompt
    // following the last line.
    t.lines(8);
    const std::string page = "L\r\nL\r\nL\r\nL\r\n" + prompt + "C" + erasures(33);
    EXPECT_EQ(t.serial.sent, page + page);
    EXPECT_EQ(t.door.term.lineCount, 0);
    EXPECT_TRUE(t.serial.incoming.empty());
}

TEST(Paging, LengthZeroSwitchesCountingAndTheTimeCheckOff) {
    PagedDoor t(0);
    // The first minute of the fake clock's own day has been reached at any time, so one check
    // would be enough to set timeExpired.
    t.door.caller.authorizedUntil = "12/23/26 00:00";
    t.lines(100);
    EXPECT_EQ(occurrences(t.serial.sent, prompt), 0u);
    EXPECT_EQ(t.door.term.lineCount, 0);
    EXPECT_FALSE(t.door.term.timeExpired);
}

TEST(Paging, ANegativeLengthPromptsAfterEveryLineEvenAfterN) {
    // Each n sets nonstop, yet the next line end prompts again, so three lines use up three
    // answers.
    PagedDoor t(-1, "nnn");
    t.lines(3);
    EXPECT_EQ(occurrences(t.serial.sent, prompt), 3u);
    EXPECT_TRUE(t.door.term.nonstop);
}

TEST(Paging, NonstopLastsForTheRestOfTheRun) {
    PagedDoor t(2, "n");
    // The third line passes the length of 2 and its prompt takes the n. The hundred lines that
    // follow must not prompt, even though the count is set back to zero halfway through.
    t.lines(3);
    EXPECT_TRUE(t.door.term.nonstop);
    t.lines(50);
    t.door.term.lineCount = 0;  // as a new search does
    t.lines(50);
    EXPECT_EQ(occurrences(t.serial.sent, prompt), 1u);
}

TEST(Paging, AStopIsKeptUntilTheSearchClearsIt) {
    // A length of 1 prompts after every second line: the first pair takes s and the second takes
    // c. The c does not clear stopRequested, so whoever acts on the stop has to reset it.
    PagedDoor t(1, "sc");
    t.lines(2);
    EXPECT_TRUE(t.door.term.stopRequested);
    t.lines(2);
    EXPECT_TRUE(t.door.term.stopRequested) << "a later C leaves it set";
    EXPECT_EQ(occurrences(t.serial.sent, prompt), 2u);
}

TEST(Paging, ACountBeyondItsRangeHoldsInsteadOfWrapping) {
    // The page is longer than the largest count, 32767, so a count that holds there can never pass
    // it and no prompt comes. One that wrapped would turn negative.
    PagedDoor t(40000);
    t.door.term.lineCount = 32767;
    endLine(t.door);
    EXPECT_EQ(t.door.term.lineCount, 32767);
    EXPECT_EQ(occurrences(t.serial.sent, prompt), 0u);
}

struct AnswerCase {
    const char* label;
    std::string key;
    std::string echo;
    // Characters taken back: the 32 of the prompt, and one more when the answer was echoed. Enter
    // echoes nothing and so stays at 32.
    int erased;
    bool nonstop;
    bool stop;
};

TEST(MorePrompt, AnswersEchoSetTheFlagsAndVanish) {
    const AnswerCase cases[] = {
        {"C continues", "c", "C", 33, false, false},
        {"n is N", "n", "N", 33, true, false},
        {"s is S", "s", "S", 33, false, true},
        {"enter is not echoed", "\r", "", 32, false, false},
        {"any other key continues", "x", "X", 33, false, false},
        {"space", " ", " ", 33, false, false},
    };
    for (const AnswerCase& c : cases) {
        TestDoor t;
        t.makeRemote(true);
        t.door.term.nonstop = true;  // cleared by any answer but N
        t.door.term.lineCount = 7;
        // Another colour first, so that the yellow at the front of the expected bytes is one the
        // prompt has to send itself.
        setCyan(t.door);
        putLine(t.door, "line");
        // Forgets the colour change and the line, leaving the prompt, its echo and the erasures as
        // the bytes to compare.
        t.serial.sent.clear();
        t.serial.feed(c.key);
        morePrompt(t.door);
        EXPECT_EQ(t.serial.sent, yellow + prompt + c.echo + erasures(c.erased)) << c.label;
        EXPECT_EQ(t.door.term.nonstop, c.nonstop) << c.label;
        EXPECT_EQ(t.door.term.stopRequested, c.stop) << c.label;
        EXPECT_EQ(t.door.term.lineCount, 0) << c.label;
        EXPECT_EQ(t.screen(), "line") << c.label << ": the prompt and its answer are gone";
        EXPECT_EQ(t.door.console.cursorRow(), 2) << c.label;
        EXPECT_EQ(t.door.console.cursorCol(), 1) << c.label;
        EXPECT_EQ(t.door.term.currentColour, yellow) << c.label << ": yellow stays";
        EXPECT_EQ(t.door.console.foreground(), 14) << c.label;
    }
}

TEST(MorePrompt, ALocalExtendedKeyLeavesNothingBehind) {
    TestDoor t;
    // The key is two characters long, so wherever both are shown, erasing a single cell for the
    // answer would leave one behind.
    t.keyboard.keys = {"\0;"s};
    morePrompt(t.door);
    EXPECT_EQ(t.screen(), "");
    EXPECT_EQ(t.door.console.cursorCol(), 1);
    EXPECT_EQ(t.serial.sent, "");
}

// The search logs how long it waited for the caller apart from reading: a wait that ends in the
// idle limit is a wait too.
TEST(MorePrompt, AWaitThatEndsInTheIdleLimitIsCountedAsWaiting) {
    TestDoor t;
    t.door.idleLimit = std::chrono::minutes(1);
    // No key ever comes: each wait moves the clock on by its whole timeout, until the minute is
    // used up and the idle limit throws out of the prompt.
    t.keyboard.whenSilent = [&t](int timeoutMs) { t.clock.pass(std::chrono::milliseconds(timeoutMs)); };
    EXPECT_THROW(morePrompt(t.door), CallerIdle);
    EXPECT_EQ(t.door.search.waitedForCaller, std::chrono::minutes(1));
}

struct StampCase {
    const char* label;
    const char* stamp;
    bool expired;
};

TEST(CheckTime, ComparesTodaysStampByText) {
    // The clock below reads 13:44:59.6, which rounds to 13:45. The first eight characters must
    // equal today's date, the ninth is skipped and the rest is compared as text. So "13:4" is
    // smaller than "13:45" and counts as reached, while "9:00" is greater than any time of day
    // because 9 sorts after 0, 1 and 2. "13:00" alone has no date that could match.
    const StampCase cases[] = {
        {"the minute reached", "12/23/26 13:44", true},
        {"the minute passed", "12/23/26 13:43", true},
        {"the minute ahead", "12/23/26 13:46", false},
        {"the next minute reached by rounding", "12/23/26 13:45", true},
        {"the ninth character is not looked at", "12/23/26x13:44", true},
        {"a shorter time is smaller", "12/23/26 13:4", true},
        {"a one-digit hour is never reached", "12/23/26 9:00", false},
        {"another day", "12/22/26 10:00", false},
        {"a time of day alone", "13:00", false},
        {"empty", "", false},
    };
    for (const StampCase& c : cases) {
        TestDoor t;
        t.clock.set(13, 44, 59, 600'000'000);
        t.door.caller.authorizedUntil = c.stamp;
        checkTime(t.door);
        EXPECT_EQ(t.door.term.timeExpired, c.expired) << c.label;
    }
}

TEST(CheckTime, RoundsToTheNearestSecondBeforeReadingTheMinute) {
    TestDoor t;
    t.door.caller.authorizedUntil = "12/23/26 13:45";
    // One nanosecond count below the half second rounds down to 13:44:59 and stays in the minute
    // before the stamp; the exact half set next rounds up to 13:45:00.
    t.clock.set(13, 44, 59, 499'000'000);
    checkTime(t.door);
    EXPECT_FALSE(t.door.term.timeExpired);
    t.clock.set(13, 44, 59, 500'000'000);
    checkTime(t.door);
    EXPECT_TRUE(t.door.term.timeExpired);
    // Back to a time well before the stamp. The flag stays up because the check only ever raises
    // it.
    t.clock.set(10, 0, 0);
    checkTime(t.door);
    EXPECT_TRUE(t.door.term.timeExpired) << "never cleared";
}

TEST(CheckTime, AComputedStampCountsTheMinutesLeftOnTheSteadyClock) {
    using std::chrono::minutes;
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    struct Case {
        const char* label;
        std::int32_t minutesLeft;
        nanoseconds sinceStart;
        bool expired;
    };
    // The time is up once the minutes given have passed in full since the start, so zero or a
    // negative count is up at once. The largest count of minutes comes to about 1.3e20
    // nanoseconds, more than 64 bits hold, so the comparison must not go through a conversion that
    // overflows and makes the time look spent.
    const Case cases[] = {
        {"a nanosecond short of the minute", 1, minutes(1) - nanoseconds(1), false},
        {"the minute passed", 1, minutes(1), true},
        {"no minutes left", 0, nanoseconds(0), true},
        {"a negative count", -5, nanoseconds(0), true},
        {"the largest count, a year on", 2147483647, seconds(365LL * 86400), false},
    };
    for (const Case& c : cases) {
        TestDoor t;
        t.door.startedAt = t.clock.steady;
        t.door.caller.minutesLeft = c.minutesLeft;
        t.door.caller.authorizedUntil = "12:01";
        // With this set the stamp's text is not compared. "12:01" has no date and would not expire
        // as a stamp, so the result rests on minutesLeft and startedAt.
        t.door.caller.authorizedUntilComputed = true;
        t.clock.pass(c.sinceStart);
        checkTime(t.door);
        EXPECT_EQ(t.door.term.timeExpired, c.expired) << c.label;
    }
}

TEST(CheckTime, AComputedStampIgnoresMidnightAndClockChanges) {
    TestDoor t;
    t.clock.set(23, 59, 0);
    t.door.startedAt = t.clock.steady;
    t.door.caller.minutesLeft = 2;
    t.door.caller.authorizedUntil = "00:01";
    t.door.caller.authorizedUntilComputed = true;
    // 90 of the 120 seconds are used here and the last 30 further down. Setting the time of day in
    // between leaves the steady clock where it is, so the time runs out after exactly two minutes.
    t.clock.pass(std::chrono::seconds(90));  // past midnight: 00:00:30 by the time of day
    checkTime(t.door);
    EXPECT_FALSE(t.door.term.timeExpired);
    t.clock.set(0, 5, 0);  // the system clock set forward: no minute of the caller's goes
    checkTime(t.door);
    EXPECT_FALSE(t.door.term.timeExpired);
    t.clock.pass(std::chrono::seconds(30));
    checkTime(t.door);
    EXPECT_TRUE(t.door.term.timeExpired);
}

TEST(CheckTime, RunsAtEveryCountedLineEnd) {
    // A length other than zero keeps the check on, and one this long keeps two lines from reaching
    // a prompt, for which no answer is fed.
    PagedDoor t(23);
    t.door.caller.authorizedUntil = "12/23/26 12:01";
    t.lines(1);
    EXPECT_FALSE(t.door.term.timeExpired);
    t.clock.set(12, 1, 0);
    t.lines(1);
    EXPECT_TRUE(t.door.term.timeExpired);
}

// The stamp's date is month, day and a two-digit year, each of two digits.
TEST(CheckTime, ComparesTheDateAsMonthDayAndTwoDigitYear) {
    struct Case {
        int year, month, day;
        const char* stamp;
    };
    // A time of 00:00 is reached at any time of the day, so the date alone decides. The year keeps
    // its last two digits with a leading zero, 2000 becoming 00.
    for (const Case& c : {Case{1989, 5, 8, "05/08/89 00:00"}, Case{2000, 1, 1, "01/01/00 00:00"},
                          Case{2026, 12, 23, "12/23/26 00:00"}}) {
        TestDoor t;
        t.clock.setDate(c.year, c.month, c.day);
        t.door.caller.authorizedUntil = c.stamp;
        checkTime(t.door);
        EXPECT_TRUE(t.door.term.timeExpired) << c.stamp;
    }
}

// What the log says of the caller's time is what checkTime enforces: the minutes it says are
// left run out, not a minute sooner.
TEST(TimeLeftInWords, SaysWhatTheTimeCheckWillDo) {
    struct Case {
        const char* stamp;
        std::int32_t pageLength;
        bool computed;
        const char* words;
    };
    // The clock below stands at 13:44, minute 824 of the day, and 23:59 is minute 1439, which
    // gives the 615. The computed stamp takes its 60 from minutesLeft and not from its text.
    const Case cases[] = {
        {"12/23/26 13:45", 23, false, "1 minutes left (authorized until 12/23/26 13:45)"},
        {"12/23/26 23:59", 23, false, "615 minutes left (authorized until 12/23/26 23:59)"},
        {"12/23/26 13:44", 23, false, "0 minutes left (authorized until 12/23/26 13:44)"},
        {"12/22/26 23:59", 23, false,
         "no time limit: the stamp is not of today, so it never expires (authorized until 12/22/26 23:59)"},
        {"05/08/89 13:44", 23, false,
         "no time limit: the stamp is not of today, so it never expires (authorized until 05/08/89 13:44)"},
        {"12/23/26 9:00", 23, false,
         "no time limit: no time of day reaches the stamp's, so it never expires (authorized until 12/23/26 9:00)"},
        {"12/23/26 13:45", 0, false,
         "no time limit: page length 0, so the time is never checked (authorized until 12/23/26 13:45)"},
        {"14:44", 23, true, "60 minutes left (authorized until 14:44)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        TestDoor t;
        t.clock.set(13, 44, 20);
        t.door.startedAt = t.clock.steady;
        t.door.caller.authorizedUntil = c.stamp;
        t.door.caller.authorizedUntilComputed = c.computed;
        t.door.caller.minutesLeft = 60;
        t.door.caller.pageLength = c.pageLength;
        EXPECT_EQ(timeLeftInWords(t.door), c.words);
        // A computed stamp runs on the steady clock, which setting the time of day does not move,
        // and the words for page length 0 are about the check not being made at all.
        if (c.pageLength == 0 || c.computed) continue;
        // Where minutes are said to be left, the check lets them pass and no more.
        int minutes = 0;
        // The conversion succeeds only where the words begin with a number. "no time limit" gives
        // 0 and leaves minutes at zero.
        const bool limited = std::sscanf(c.words, "%d minutes left", &minutes) == 1;
        if (limited && minutes > 0) {
            // The last minute the caller still has. For 615 the sum 44 + 614 is 658, which is 10
            // hours and 58 minutes, so the clock goes to 23:58. The 20 seconds are too few to
            // round up into the next minute.
            t.clock.set(13 + (44 + minutes - 1) / 60, (44 + minutes - 1) % 60, 20);
            checkTime(t.door);
            EXPECT_FALSE(t.door.term.timeExpired) << "a minute before";
        }
        // The minute in which the time must be up, 23:59 for 615. Where no limit was announced it
        // is the last minute of the day, which still must not expire the stamp.
        t.clock.set(limited ? 13 + (44 + minutes) / 60 : 23, limited ? (44 + minutes) % 60 : 59, 20);
        checkTime(t.door);
        EXPECT_EQ(t.door.term.timeExpired, limited);
    }
}

}  // namespace

namespace {

// The texts as printf writes them, the plain twin of the door's own digit-by-digit formatting.
std::string printed(const char* format, int a, int b, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

TEST(TimeTexts, AreTheTextsPrintfWrites) {
    // The negative values pin down the sign: the remainder keeps it, and %02d counts the minus
    // within its width, so -1 and -10 are both written without a leading zero. The day runs up to
    // 198 and so also tests the cut to two digits.
    for (const int value : {0, 1, 9, 10, 59, 99, -1, -9, -10, -99}) {
        LocalTime t;
        t.month = value;
        t.day = 99 - value;
        t.year = 2000 + value;
        EXPECT_EQ(stampDateText(t), printed("%02d/%02d/%02d", t.month % 100, t.day % 100, t.year % 100)) << value;
    }
    for (int minute = 0; minute < 24 * 60; ++minute)
        EXPECT_EQ(minuteText(minute), printed("%02d:%02d", minute / 60, minute % 60)) << minute;
}

}  // namespace
