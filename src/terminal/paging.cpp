#include "terminal/paging.h"

#include <charconv>
#include <chrono>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "ascii/letter_case.h"
#include "records/clock.h"
#include "records/door.h"
#include "terminal/input.h"
#include "terminal/kit_calls.h"
#include "terminal/output.h"

namespace {

constexpr std::string_view pagingPrompt = " [C]ontinue, [S]top, [N]onstop: ";

// Up to three numbers as "%02ld" prints each, the separator between them: checkTime builds its
// texts at every line end a paging caller is sent, and snprintf there would cost several times
// the line itself.
std::string numbersText(std::initializer_list<long> numbers, char separator) {
    char text[3 * 21 + 2];  // three of the longest long and two separators
    char* at = text;
    for (const long n : numbers) {
        if (at != text) *at++ = separator;
        if (n >= 0 && n < 100) {
            *at++ = static_cast<char>('0' + n / 10);
            *at++ = static_cast<char>('0' + n % 10);
        } else {
            at = std::to_chars(at, at + 21, n).ptr;  // a sign or a third digit fills the width
        }
    }
    return std::string(text, at);
}

// The second of the day of the reading rounded to the nearest second; a reading that rounds up
// past the end of the day stays in the day whose date was compared.
long roundedSecondOfDay(const LocalTime& now) {
    long seconds = now.hour * 3600L + now.minute * 60L + now.second;
    if (now.nanosecond >= 500'000'000L) ++seconds;
    return seconds >= 86400L ? 86399L : seconds;
}

}  // namespace

std::string minuteText(int minuteOfDay) { return numbersText({minuteOfDay / 60 % 100, minuteOfDay % 60}, ':'); }

namespace {

std::string hourMinuteText(const LocalTime& now) { return minuteText(static_cast<int>(roundedSecondOfDay(now) / 60)); }

}  // namespace

std::string stampDateText(const LocalTime& now) {
    return numbersText({now.month % 100, now.day % 100, now.year % 100}, '/');
}

bool stampIsOfToday(std::string_view stamp, const LocalTime& now) { return stamp.substr(0, 8) == stampDateText(now); }

namespace {

// Whole minutes since the door started, on the steady clock, against the caller's minutes. In
// minutes, not nanoseconds: the largest count of minutes would overflow a nanosecond count.
bool minutesLeftUsed(Door& door) {
    const auto elapsed = std::chrono::floor<std::chrono::minutes>(door.host.clock.steadyNow() - door.startedAt);
    return elapsed.count() >= door.caller.minutesLeft;
}

// The time of day at which a stamp of today expires, and whether the stamp is of today; a stamp
// of another day never expires.
struct StampToday {
    bool today = false;
    std::string_view expiryTime;
};
StampToday readStamp(std::string_view stamp, const LocalTime& now) {
    if (!stampIsOfToday(stamp, now)) return {};
    return {true, stamp.size() >= 10 ? stamp.substr(9) : std::string_view{}};
}

}  // namespace

void countLine(Door& door) {
    TerminalState& term = door.term;
    const std::int32_t pageLength = door.caller.pageLength;
    if (pageLength == 0) return;
    // Held at the top rather than wrapped: a page longer than the counter can hold never ends.
    if (term.lineCount < std::numeric_limits<std::int16_t>::max()) ++term.lineCount;
    if (term.nonstop) term.lineCount = 0;
    if (static_cast<std::int32_t>(term.lineCount) > pageLength && !door.sendingClosingLines) morePrompt(door);
    checkTime(door);
}

void morePrompt(Door& door) {
    setYellow(door);
    putText(door, pagingPrompt);
    // Counted however the wait ends: a caller who stays silent there until the idle limit, or
    // hangs up there, has been waited for too.
    struct WaitCount {
        Door& door;
        std::chrono::steady_clock::time_point asked;
        ~WaitCount() { door.search.waitedForCaller += door.host.clock.steadyNow() - asked; }
    };
    std::string key;
    {
        const WaitCount waiting{door, door.host.clock.steadyNow()};
        key = readKey(door, {});
    }
    upperCaseInPlace(key);
    const bool enter = key == "\r";
    if (!enter) {
        if (door.term.remote()) comSendText(door, key);
        localText(door, key);
    }
    door.term.nonstop = key == "N";
    if (key == "S") door.term.stopRequested = true;
    door.term.lineCount = 0;
    // The prompt and the echo go, whatever the echo's width (a local extended key shows two).
    auto echoed = static_cast<std::int16_t>(enter ? 0 : key.size());
    eraseChars(door, static_cast<std::int16_t>(pagingPrompt.size() + echoed));
}

void checkTime(Door& door) {
    if (door.caller.authorizedUntilComputed) {
        if (minutesLeftUsed(door)) door.term.timeExpired = true;
        return;
    }
    // One reading for both halves, so a line end at midnight cannot mix two days.
    const LocalTime now = door.host.clock.now();
    const StampToday stamp = readStamp(door.caller.authorizedUntil, now);
    if (stamp.today && hourMinuteText(now) >= stamp.expiryTime) door.term.timeExpired = true;
}

std::string timeLeftInWords(Door& door) {
    const CallerSession& caller = door.caller;
    const std::string until =
        " (authorized until " + (caller.authorizedUntil.empty() ? std::string("(none)") : caller.authorizedUntil) + ")";
    if (caller.pageLength == 0) return "no time limit: page length 0, so the time is never checked" + until;
    if (caller.authorizedUntilComputed) return std::to_string(caller.minutesLeft) + " minutes left" + until;
    const LocalTime now = door.host.clock.now();
    const StampToday stamp = readStamp(caller.authorizedUntil, now);
    if (!stamp.today) return "no time limit: the stamp is not of today, so it never expires" + until;
    // The first minute of today whose text reaches the stamp's, by checkTime's own comparison,
    // so that a stamp such as "9:00", which no HH:MM reaches, is told as it will be enforced.
    const int nowMinute = static_cast<int>(roundedSecondOfDay(now) / 60);
    for (int minute = nowMinute; minute < 24 * 60; ++minute) {
        if (minuteText(minute) >= stamp.expiryTime) return std::to_string(minute - nowMinute) + " minutes left" + until;
    }
    return "no time limit: no time of day reaches the stamp's, so it never expires" + until;
}
