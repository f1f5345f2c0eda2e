#pragma once
// A clock on which the host's SIGTERM arrives part way through every sleep, as when the host ends
// the door during a pause. The flag the signal sets is never cleared: run it in a child process.
#include <chrono>
#include <csignal>

#include "fakes/fake_host.h"

class SignalledClock : public FakeClock {
public:
    void sleepFor(std::chrono::nanoseconds duration) override {
        FakeClock::sleepFor(duration / 2);
        std::raise(SIGTERM);
    }
};
