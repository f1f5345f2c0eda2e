#pragma once
#include <chrono>

struct LocalTime {
    int year = 1980;  // four digits
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    long nanosecond = 0;
    double secondsSinceMidnight() const { return hour * 3600.0 + minute * 60.0 + second + static_cast<double>(nanosecond) / 1e9; }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
    // A clock that only runs forward: midnight and a change of the system time leave it alone.
    virtual std::chrono::steady_clock::time_point steadyNow() = 0;
    // Gives the processor away; a fake clock advances instead.
    virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
};
