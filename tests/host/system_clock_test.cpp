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

TEST(SystemClock, NowIsTheLocalDateAndTimeOfDay) {
    // A zone five hours east of UTC: a clock that forgot the zone is off by five hours.
    EXPECT_EQ(runInChild([] {
                  setenv("TZ", "XYZ-5", 1);
                  tzset();
                  SystemClock clock;
                  // The clock the door reads: time() is the coarse one, a tick behind at a
                  // second's turn, so the reading could fall outside both of its seconds.
                  const auto realSeconds = [] {
                      timespec ts{};
                      clock_gettime(CLOCK_REALTIME, &ts);
                      return ts.tv_sec;
                  };
                  const std::time_t before = realSeconds();
                  const LocalTime now = clock.now();
                  const std::time_t after = realSeconds();
                  if (now.nanosecond < 0 || now.nanosecond >= 1000000000L) return 1;
                  for (std::time_t t : {before, after}) {
                      std::tm utc{};
                      gmtime_r(&t, &utc);
                      const std::time_t shifted = t + 5 * 3600;
                      std::tm east{};
                      gmtime_r(&shifted, &east);
                      if (now.year == east.tm_year + 1900 && now.month == east.tm_mon + 1 &&
                          now.day == east.tm_mday && now.hour == east.tm_hour &&
                          now.minute == east.tm_min && now.second == east.tm_sec) {
                          return 0;
                      }
                  }
                  return 2;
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
