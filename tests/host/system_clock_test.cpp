#include "host/system_clock.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "child_process.h"
#include "host/signals.h"

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The clock the door reads: time() is the coarse one, a tick behind at a second's turn, so the
// reading could fall outside both of its seconds.
std::time_t realSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

// Whether a reading, taken between the two seconds, is one of them in a zone five hours east of
// UTC: a clock that forgot the zone is off by five hours.
bool isFiveHoursEastOfEither(const LocalTime& now, std::time_t before, std::time_t after) {
    if (now.nanosecond < 0 || now.nanosecond >= 1000000000L) return false;
    for (std::time_t t : {before, after}) {
        const std::time_t shifted = t + 5 * 3600;
        std::tm east{};
        gmtime_r(&shifted, &east);
        if (now.year == east.tm_year + 1900 && now.month == east.tm_mon + 1 && now.day == east.tm_mday &&
            now.hour == east.tm_hour && now.minute == east.tm_min && now.second == east.tm_sec) {
            return true;
        }
    }
    return false;
}

TEST(SystemClock, NowIsTheLocalDateAndTimeOfDay) {
    EXPECT_EQ(runInChild([] {
                  setenv("TZ", "XYZ-5", 1);
                  tzset();
                  SystemClock clock;
                  const std::time_t before = realSeconds();
                  const LocalTime now = clock.now();
                  return isFiveHoursEastOfEither(now, before, realSeconds()) ? 0 : 1;
              }),
              0);
}

// The clock keeps the local time of the second it last read: every reading of one clock over
// more than a second, across its turns, is still the time of day it was read at.
TEST(SystemClock, ReadingsAcrossASecondsTurnAreEachTheirOwnTime) {
    EXPECT_EQ(runInChild([] {
                  setenv("TZ", "XYZ-5", 1);
                  tzset();
                  SystemClock clock;
                  const std::time_t first = realSeconds();
                  int seconds = 0;
                  for (int lastSecond = -1; realSeconds() <= first + 1;) {
                      const std::time_t before = realSeconds();
                      const LocalTime now = clock.now();
                      if (!isFiveHoursEastOfEither(now, before, realSeconds())) return 1;
                      if (now.second != lastSecond) ++seconds;
                      lastSecond = now.second;
                      std::this_thread::sleep_for(milliseconds(1));
                  }
                  return seconds >= 2 ? 0 : 2;
              }),
              0);
}

TEST(SystemClock, SleepLastsTheWholeDurationOnTheSteadyReading) {
    SystemClock clock;
    const auto start = clock.steadyNow();
    clock.sleepFor(milliseconds(60));
    EXPECT_GE(clock.steadyNow() - start, milliseconds(60));
    clock.sleepFor(std::chrono::nanoseconds(-5));  // nothing to wait for
}

// Sleeps for `sleep` while another thread sends `signo` after 50 ms; the time slept in ms.
long sleptWhileSignalled(int signo, milliseconds sleep) {
    SystemClock clock;
    const pthread_t sleeper = pthread_self();
    std::thread other([&] {
        std::this_thread::sleep_for(milliseconds(50));
        pthread_kill(sleeper, signo);
    });
    const auto start = Steady::now();
    clock.sleepFor(sleep);
    const auto slept = std::chrono::duration_cast<milliseconds>(Steady::now() - start).count();
    other.join();
    return static_cast<long>(slept);
}

void noFlag(int) {}

TEST(SystemClock, OnlyTheSessionsSignalsCutASleepShort) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  std::signal(SIGUSR1, noFlag);  // stands for a window resize
                  if (sleptWhileSignalled(SIGUSR1, milliseconds(300)) < 300) return 1;
                  // Cut short means well under the 5 s asked for; the margin is for a slow runner.
                  if (sleptWhileSignalled(SIGTERM, milliseconds(5000)) > 2500) return 2;
                  // The flag stays: a pause begun after the signal is not waited out either.
                  SystemClock clock;
                  const auto start = Steady::now();
                  clock.sleepFor(milliseconds(5000));
                  if (Steady::now() - start > milliseconds(2500)) return 3;
                  return 0;
              }),
              0);
}

}  // namespace
