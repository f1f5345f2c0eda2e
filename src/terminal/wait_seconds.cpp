#include "terminal/wait_seconds.h"

#include <chrono>

#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/serial_kit.h"
#include "terminal/interrupts.h"

namespace {

constexpr long long secondInNanoseconds = 1'000'000'000LL;

long long nanosecondsOfDay(const LocalTime& t) {
    return ((t.hour * 60LL + t.minute) * 60LL + t.second) * secondInNanoseconds + t.nanosecond;
}

// Sleeps until the clock has moved on by pause from start, or a signal has come. The clock gives
// the time of day, so an interval across midnight is counted on into the next day rather than
// waited for forever; a sleep that ends early (a signal) or a clock that lags reads again.
void pauseFrom(Door& door, const LocalTime& start, std::chrono::nanoseconds pause) {
    Clock& clock = door.host.clock;
    constexpr long long day = 86'400LL * secondInNanoseconds;
    const long long from = nanosecondsOfDay(start);
    for (;;) {
        long long elapsed = nanosecondsOfDay(clock.now()) - from;
        if (elapsed < 0) elapsed += day;
        if (elapsed >= pause.count() || sessionSignalled(door)) return;  // the flow's next step ends it
        clock.sleepFor(std::chrono::nanoseconds(pause.count() - elapsed));
    }
}

// Sleeps until the whole second of the clock differs from the one it read first.
void waitForSecondChange(Door& door) {
    const LocalTime start = door.host.clock.now();
    pauseFrom(door, start, std::chrono::nanoseconds(secondInNanoseconds - start.nanosecond));
}

}  // namespace

void pauseOnClock(Door& door, std::chrono::nanoseconds pause) {
    pauseFrom(door, door.host.clock.now(), pause);
}

void waitSeconds(Door& door, std::int16_t pauseSeconds) {
    if (pauseSeconds == 0) return;
    // The caller sees what came before the pause. A loss found here stays recorded for the next
    // kit call: the pause runs inside the ways out, where nothing may be thrown.
    if (door.term.remote()) door.host.kit.comSendPending();
    door.host.view.flush(door.console);
    int changes = pauseSeconds < 0 ? 1 : pauseSeconds;
    while (changes-- > 0 && !sessionSignalled(door)) waitForSecondChange(door);
}
