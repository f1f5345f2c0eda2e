#pragma once
#include <ctime>

#include "records/clock.h"

// The local time of day from the system, and sleeps that the session's signals cut short.
class SystemClock : public Clock {
public:
    LocalTime now() override;
    std::chrono::steady_clock::time_point steadyNow() override;
    void sleepFor(std::chrono::nanoseconds duration) override;

private:
    // The local date and time of the latest second read: a paging search reads the clock at
    // every line end, and localtime_r costs more than sending the line.
    bool secondKnown_ = false;
    std::time_t knownSecond_ = 0;
    LocalTime knownLocal_;
};
