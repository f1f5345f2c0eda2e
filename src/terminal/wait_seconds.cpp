#include "terminal/wait_seconds.h"

#include <chrono>

#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/serial_kit.h"
#include "terminal/interrupts.h"

namespace {

long wholeSeconds(const LocalTime& t) { return t.hour * 3600L + t.minute * 60L + t.second; }

// Sleeps until the whole second of the clock differs from the one it read first, or a signal
// has come.
void waitForSecondChange(Clock& clock) {
    const long start = wholeSeconds(clock.now());
    for (;;) {
        const LocalTime now = clock.now();
        if (wholeSeconds(now) != start || sessionSignalled()) return;
        // To the boundary; a sleep that ends early (a signal) or a clock that lags reads again.
        clock.sleepFor(std::chrono::nanoseconds(1'000'000'000L - now.nanosecond));
    }
}

}  // namespace

void waitSeconds(Door& door, std::int16_t pauseSeconds) {
    if (pauseSeconds == 0) return;
    // The caller sees what came before the pause. A loss found here stays recorded for the next
    // kit call: the pause runs inside the ways out, where nothing may be thrown.
    if (door.term.remote()) door.host.kit.comSendPending();
    door.host.view.flush(door.console);
    int changes = pauseSeconds < 0 ? 1 : pauseSeconds;
    while (changes-- > 0 && !sessionSignalled()) waitForSecondChange(door.host.clock);
}
