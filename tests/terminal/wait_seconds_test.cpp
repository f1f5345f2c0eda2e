// The pause: whole-second changes of the clock, slept through.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "fakes/fake_host.h"
#include "fakes/signalled_clock.h"
#include "terminal/wait_seconds.h"

namespace {

using std::chrono::milliseconds;

struct WaitCase {
    const char* label;
    std::int16_t count;
    int hour, minute, second;
    long startNanos;
    milliseconds slept;
    int changes;  // whole-second changes seen
};

TEST(WaitSeconds, SleepsThroughTheGivenNumberOfSecondChanges) {
    const WaitCase cases[] = {
        {"zero returns at once", 0, 12, 0, 0, 300'000'000, milliseconds(0), 0},
        {"one near the change ends soon", 1, 12, 0, 0, 900'000'000, milliseconds(100), 1},
        {"one just after a change", 1, 12, 0, 0, 0, milliseconds(1000), 1},
        {"two lasts more than one second", 2, 12, 0, 0, 300'000'000, milliseconds(1700), 2},
        {"three", 3, 12, 0, 0, 500'000'000, milliseconds(2500), 3},
        {"a negative count waits for one change", -5, 12, 0, 0, 250'000'000, milliseconds(750), 1},
        {"midnight counts like any change", 1, 23, 59, 59, 600'000'000, milliseconds(400), 1},
    };
    for (const WaitCase& c : cases) {
        TestDoor t;
        t.clock.set(c.hour, c.minute, c.second, c.startNanos);
        double before = t.clock.time.secondsSinceMidnight();
        waitSeconds(t.door, c.count);
        EXPECT_EQ(t.clock.slept, c.slept) << c.label;
        EXPECT_EQ(t.clock.sleeps, c.changes) << c.label << ": one sleep to each boundary";
        EXPECT_EQ(t.clock.time.nanosecond, c.changes == 0 ? c.startNanos : 0) << c.label;
        EXPECT_EQ(t.view.flushes, c.count == 0 ? 0 : 1) << c.label << ": drawn before the first sleep";
        if (c.hour == 23) {
            EXPECT_LT(t.clock.time.secondsSinceMidnight(), before) << c.label << ": past midnight";
        }
    }
}

// A clock whose sleeps end short of the asked time, as when a signal arrives.
class ShortSleepClock : public FakeClock {
public:
    void sleepFor(std::chrono::nanoseconds duration) override { FakeClock::sleepFor(duration / 3 + std::chrono::nanoseconds(1)); }
};

TEST(WaitSeconds, ASleepThatEndsEarlyIsResumed) {
    ShortSleepClock clock;
    FakeKeyboard keyboard;
    NullView view;
    ScriptedSerial serial;
    Door door{Host{clock, keyboard, view, serial}};
    clock.set(8, 0, 0, 0);
    waitSeconds(door, 2);
    EXPECT_EQ(clock.time.second, 2);
    EXPECT_LT(clock.time.nanosecond, 1'000'000);
    EXPECT_GT(clock.sleeps, 2);
}

// Sleeps counted in a pause of three seconds and a second pause begun after the signal.
int sleepsAfterASignal() {
    LocalTime eight;
    eight.hour = 8;
    return sleepsWithASignal(
        [](Door& door) {
            waitSeconds(door, 3);
            waitSeconds(door, 2);
        },
        eight);
}

// In a child process, as the door ends after a signal.
TEST(WaitSeconds, ASignalEndsThePauseAtOnceWithoutThrowing) {
    EXPECT_EXIT(std::_Exit(sleepsAfterASignal()), ::testing::ExitedWithCode(1), "")
        << "the one sleep the signal cut short, and no other";
}

// What the kit gathered reaches the caller before the pause, not after it; a local session
// makes no kit call at all.
TEST(WaitSeconds, TheCallerGetsWhatWasSentBeforeThePause) {
    for (bool remote : {false, true}) {
        TestDoor t;
        if (remote) t.makeRemote(false);
        waitSeconds(t.door, 2);
        EXPECT_EQ(t.serial.pendingWrites, remote ? 1 : 0) << (remote ? "remote" : "local");
    }
}

}  // namespace
