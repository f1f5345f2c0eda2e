#include "host/tty_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "child_process.h"
#include "host/signals.h"
#include "screen/console.h"

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Writes one byte to `fd` after `delay`, from another thread.
std::thread writeLater(int fd, milliseconds delay) {
    return std::thread([fd, delay] {
        std::this_thread::sleep_for(delay);
        const char byte = 'x';
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    });
}

long msSince(Steady::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(Steady::now() - start).count());
}

TEST(HeadlessTtyConsole, DrawsNothingReadsNothingAndWaitsOnTheLine) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  TtyConsole tty(true);
                  Console console;
                  console.write("hello");
                  tty.update(console);
                  tty.flush(console);
                  if (!tty.poll().empty()) return 1;
                  int line[2];
                  if (pipe(line) != 0) return 2;
                  // Blocks until the line has something, then returns.
                  const auto start = Steady::now();
                  std::thread caller = writeLater(line[1], milliseconds(100));
                  tty.waitForInput(line[0], -1);
                  const long waited = msSince(start);
                  caller.join();
                  if (waited < 80) return 3;
                  tty.restore();
                  tty.restore();
                  return 0;
              }),
              0);
}

TEST(HeadlessTtyConsole, ASignalEndsTheWaitAndEveryLaterOne) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  TtyConsole tty(true);
                  std::thread other([] {
                      std::this_thread::sleep_for(milliseconds(50));
                      kill(getpid(), SIGTERM);
                  });
                  tty.waitForInput(-1, -1);
                  other.join();
                  const auto start = Steady::now();
                  tty.waitForInput(-1, -1);
                  return msSince(start) < 1000 ? 0 : 1;
              }),
              0);
}

// Runs `body` with standard input and output on a fresh 80 x 25 pty; `master` is its other side.
int onAPty(const std::function<int(int master)>& body) {
    return runInChild([&] {
        int master = -1;
        int slave = -1;
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 90;
        if (dup2(slave, STDIN_FILENO) < 0 || dup2(slave, STDOUT_FILENO) < 0) return 91;
        close(slave);
        setenv("TERM", "screen", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        return body(master);
    });
}

TEST(TtyConsoleOnATerminal, ATerminalThatHungUpIsNoLongerWatched) {
    EXPECT_EQ(onAPty([](int master) {
                  signals::install();
                  TtyConsole tty(false);
                  int line[2];
                  if (pipe(line) != 0) return 1;
                  close(master);  // the terminal hangs up: its side reads end of file for ever
                  if (!tty.poll().empty()) return 2;
                  tty.waitForInput(line[0], -1);  // woken by the hang-up
                  if (!tty.poll().empty()) return 2;
                  // Still waiting for the line, not spinning on the dead terminal.
                  const auto start = Steady::now();
                  std::thread caller = writeLater(line[1], milliseconds(150));
                  tty.waitForInput(line[0], -1);
                  const long waited = msSince(start);
                  caller.join();
                  if (waited < 120) return 3;
                  tty.restore();
                  return 0;
              }),
              0);
}

TEST(TtyConsoleOnATerminal, AKeyTypedWakesTheWaitAndIsReadOnce) {
    EXPECT_EQ(onAPty([](int master) {
                  signals::install();
                  TtyConsole tty(false);
                  // Keep the terminal's output flowing so that drawing never blocks.
                  std::thread drain([master] {
                      char buffer[4096];
                      while (read(master, buffer, sizeof buffer) > 0) {
                      }
                  });
                  drain.detach();
                  Console console;
                  console.write("Press a key");
                  tty.flush(console);
                  std::thread typist = writeLater(master, milliseconds(50));
                  tty.waitForInput(-1, -1);
                  typist.join();
                  std::this_thread::sleep_for(milliseconds(20));
                  if (tty.poll() != "x") return 1;
                  if (!tty.poll().empty()) return 2;
                  tty.restore();
                  return 0;
              }),
              0);
}

}  // namespace
