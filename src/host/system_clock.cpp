#include "host/system_clock.h"

#include <cerrno>
#include <ctime>

#include "host/signals.h"

LocalTime SystemClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (!secondKnown_ || ts.tv_sec != knownSecond_) {
        std::tm local{};
        localtime_r(&ts.tv_sec, &local);
        knownLocal_.year = local.tm_year + 1900;
        knownLocal_.month = local.tm_mon + 1;
        knownLocal_.day = local.tm_mday;
        knownLocal_.hour = local.tm_hour;
        knownLocal_.minute = local.tm_min;
        knownLocal_.second = local.tm_sec;
        knownSecond_ = ts.tv_sec;
        secondKnown_ = true;
    }
    LocalTime time = knownLocal_;
    time.nanosecond = ts.tv_nsec;
    return time;
}

std::chrono::steady_clock::time_point SystemClock::steadyNow() { return std::chrono::steady_clock::now(); }

void SystemClock::sleepFor(std::chrono::nanoseconds duration) {
    // Once one of the session's signals has come, no pause is waited out: the way out follows.
    if (duration <= std::chrono::nanoseconds::zero() || signals::anySeen()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec remaining{};
    remaining.tv_sec = static_cast<time_t>(seconds.count());
    remaining.tv_nsec = static_cast<long>((duration - seconds).count());
    // Another signal (a window resize) must not cut a pause short; one of ours ends it, so
    // that the session can end without waiting it out.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
        if (signals::anySeen()) return;
    }
}
