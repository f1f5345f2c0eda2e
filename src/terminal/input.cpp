#include "terminal/input.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "ascii/letter_case.h"
#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/keyboard.h"
#include "records/serial_kit.h"
#include "terminal/interrupts.h"
#include "terminal/kit_calls.h"
#include "terminal/output.h"

namespace {

constexpr char backspace = 8;
constexpr char deleteKey = 127;
constexpr char carriageReturn = 13;
// Far beyond any real answer; a caller typing without CR must not grow it for ever.
constexpr std::size_t maxAnswerLength = 4096;

using Steady = std::chrono::steady_clock;

// When a caller who sends nothing from now on has been idle too long; the far future without
// a limit.
Steady::time_point idleDeadline(Door& door) {
    if (door.idleLimit.count() <= 0) return Steady::time_point::max();
    return door.host.clock.steadyNow() + door.idleLimit;
}

// The wait's timeout in milliseconds: the line's own period (-1 for none), cut to the time left
// before the deadline, so that a caller who stays idle is woken for once, not polled for.
int waitLimitMs(Door& door, int periodMs, Steady::time_point deadline) {
    if (deadline == Steady::time_point::max()) return periodMs;
    const auto left = deadline - door.host.clock.steadyNow();
    if (left <= Steady::duration::zero()) throw CallerIdle{};
    // Rounded up: a wait that ended a hair short of the deadline would otherwise be followed by
    // waits of no time at all.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    const int leftMs = static_cast<int>(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max()));
    return periodMs < 0 ? leftMs : std::min(periodMs, leftMs);
}

// Nothing came from either source: draw the screen and block until one of them has something
// or the idle deadline has come.
void waitForAKey(Door& door, Steady::time_point deadline) {
    door.host.view.flush(door.console);
    if (door.term.remote()) {
        const int handle = door.host.kit.waitHandle();
        door.host.keyboard.waitForInput(handle, waitLimitMs(door, door.host.kit.carrierCheckMs(), deadline));
    } else {
        door.host.keyboard.waitForInput(-1, waitLimitMs(door, -1, deadline));
    }
}

// One poll of the sources in their order; empty when the session's own source had nothing.
// Sets localRead when the keyboard gave a key, kept or not.
std::string pollOnce(Door& door, bool& localRead) {
    std::string local = door.host.keyboard.poll();
    localRead = !local.empty();
    if (!door.term.remote()) return local;
    // A remote session takes its keys from the caller alone; the local key is lost.
    if (comCharWaiting(door) == 0) return {};
    return std::string(1, static_cast<char>(comReadChar(door)));
}

}  // namespace

std::string readKey(Door& door, std::string_view allowedKeys) {
    Steady::time_point deadline = idleDeadline(door);
    for (;;) {
        checkInterrupt(door);
        bool localRead = false;
        std::string key = pollOnce(door, localRead);
        if (key.empty()) {
            // A dropped local key may have company: poll again before blocking.
            if (!localRead) waitForAKey(door, deadline);
            continue;
        }
        if (allowedKeys.empty()) return key;
        upperCaseInPlace(key);
        if (allowedKeys.find(key) != std::string_view::npos) return key;
        deadline = idleDeadline(door);  // a key not asked for still shows the caller is there
    }
}

std::string readLine(Door& door) {
    std::string inputLine;
    for (;;) {
        std::string key = readKey(door, {});
        if (key[0] == backspace || key[0] == deleteKey) {
            if (inputLine.empty()) continue;
            eraseChars(door, 1);
            inputLine.pop_back();
        } else if (key[0] == carriageReturn) {
            if (door.term.remote()) comSendText(door, "\r\n");
            localLine(door, "");
            return inputLine;
        } else if (inputLine.size() + key.size() > maxAnswerLength) {
            continue;  // at the cap a key is neither kept nor echoed; backspace and CR still work
        } else {
            // The echo carries no colour: the caller sees it in the colour of the prompt.
            if (door.term.remote()) comSendText(door, key);
            localText(door, key);
            inputLine += key;
        }
    }
}
