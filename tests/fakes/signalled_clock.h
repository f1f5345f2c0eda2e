#pragma once
// A clock on which the host's SIGTERM arrives part way through every sleep, as when the host ends
// the door during a pause. It raises the flags it hands the Door, not the process's.
#include <chrono>
#include <csignal>
#include <functional>

#include "fakes/fake_host.h"
#include "records/signal_flags.h"

class SignalledClock : public FakeClock {
public:
    void sleepFor(std::chrono::nanoseconds duration) override {
        FakeClock::sleepFor(duration / 2);
        if (terminate == 0) first = SIGTERM;
        terminate = 1;
    }
    SignalFlags flags() const { return {&hangup, &terminate, &first}; }

    volatile std::sig_atomic_t hangup = 0;
    volatile std::sig_atomic_t terminate = 0;
    volatile std::sig_atomic_t first = 0;
};

// The sleeps that the pauses take on a Door of fakes whose clock, at start, brings the signal.
inline int sleepsWithASignal(const std::function<void(Door&)>& pauses, const LocalTime& start = {}) {
    SignalledClock clock;
    FakeKeyboard keyboard;
    NullView view;
    ScriptedSerial serial;
    Door door{Host{clock, keyboard, view, serial, noEventLog(), emptyEnvironment(), clock.flags()}};
    clock.time = start;
    pauses(door);
    return clock.sleeps;
}
