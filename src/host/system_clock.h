#pragma once
#include "records/clock.h"

// The local time of day from the system, and sleeps that the session's signals cut short.
class SystemClock : public Clock {
public:
    LocalTime now() override;
    std::chrono::steady_clock::time_point steadyNow() override;
    void sleepFor(std::chrono::nanoseconds duration) override;
};
