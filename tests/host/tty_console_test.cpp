#include "host/tty_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// A type the system does not know, and one it knows that cannot move the cursor or clear the
// screen (dumb: curses would start on it and show nothing), are both set aside for the first
// fallback that can draw; with none, there is no screen and no key.
TEST(TtyConsoleOnATerminal, ATypeThatCannotDrawFallsBackToOneThatCan) {
    struct Case {
        const char* term;
        std::vector<std::string> fallbacks;
        std::string usedInstead;  // empty: no fallback serves
        std::string reason;       // the fallback's reason, or else the failure
    };
    const Case cases[] = {
        {"unknownterm", fallbackTerminalTypes, "ansi", "the terminal type unknownterm (TERM) is unknown to the system"},
        {"dumb", fallbackTerminalTypes, "ansi",
         "the terminal type dumb (TERM) cannot move the cursor (cup) or clear the screen (clear)"},
        {"", fallbackTerminalTypes, "ansi", "TERM is not set"},
        {"dumb", {"nosuchterm", "vt100"}, "vt100",
         "the terminal type dumb (TERM) cannot move the cursor (cup) or clear the screen (clear)"},
        {"unknownterm", {"nosuchterm"}, "",
         "no local screen: the terminal type unknownterm (TERM) is unknown to the system, nosuchterm is unknown to "
         "the system"},
        {"dumb", {"dumb", "nosuchterm"}, "",
         "no local screen: the terminal type dumb (TERM) cannot move the cursor (cup) or clear the screen (clear), "
         "dumb cannot move the cursor (cup) or clear the screen (clear), nosuchterm is unknown to the system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TERM=") + c.term + ", falling back to " + c.usedInstead);
        EXPECT_EQ(onAPty([&c](int master) {
                      setenv("TERM", c.term, 1);
                      std::thread drain([master] {
                          char buffer[4096];
                          while (read(master, buffer, sizeof buffer) > 0) {
                          }
                      });
                      drain.detach();
                      const int devNull = open("/dev/null", O_WRONLY);
                      dup2(devNull, STDERR_FILENO);  // the door's own notice goes there
                      TtyConsole tty(false, {}, c.fallbacks);
                      if (tty.fallbackType() != c.usedInstead) return 1;
                      if (c.usedInstead.empty()) {
                          if (tty.failure() != c.reason) return 2;
                          if (tty.noKeysReason() != c.reason) return 3;
                          return 0;
                      }
                      if (tty.fallbackReason() != c.reason) return 4;
                      if (!tty.failure().empty() || !tty.noKeysReason().empty()) return 5;
                      tty.restore();
                      return 0;
                  }),
                  0);
    }
}

// What a headless console's notice leaves on standard error, run in a child whose standard
// input and output are a line and whose standard error is that line or a pipe of its own.
std::string noticeOnStderr(bool callerOnStdio, bool stderrOnTheCallersLine) {
    int captured[2];
    if (pipe(captured) != 0) return "no pipe";
    const int status = runInChild([&] {
        int line[2];
        if (pipe(line) != 0) return 90;
        dup2(line[0], STDIN_FILENO);
        dup2(line[1], STDOUT_FILENO);
        dup2(stderrOnTheCallersLine ? line[1] : captured[1], STDERR_FILENO);
        TtyConsole tty(true, callerOnStdio ? "ZANDROFT_COM1=stdio" : "");
        tty.noteForSysop("a note for the sysop");
        return 0;
    });
    close(captured[1]);
    std::string text;
    char buffer[256];
    fcntl(captured[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(captured[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(captured[0]);
    return status == 0 ? text : "child failed";
}

// Why a local session would get no key: the setting that gave the caller standard input and
// output, else what standard input is.
TEST(HeadlessTtyConsole, SaysWhyNoKeyComes) {
    EXPECT_EQ(runInChild([] {
                  const int devNull = open("/dev/null", O_RDWR);
                  dup2(devNull, STDIN_FILENO);
                  dup2(devNull, STDOUT_FILENO);
                  if (TtyConsole(true, "ZANDROFT_LINE=stdio").noKeysReason() !=
                      "standard input and output are the caller's line (ZANDROFT_LINE=stdio)")
                      return 1;
                  if (TtyConsole(true, "ZANDROFT_COM2=stdio").noKeysReason() !=
                      "standard input and output are the caller's line (ZANDROFT_COM2=stdio)")
                      return 2;
                  // A host that hands the caller over elsewhere and leaves /dev/null here.
                  if (TtyConsole(true).noKeysReason() != "standard input is not a terminal") return 3;
                  return 0;
              }),
              0);
}

TEST(HeadlessTtyConsole, ANoticeGoesToStandardErrorUnlessThatIsTheCallersLine) {
    EXPECT_EQ(noticeOnStderr(false, false), "zandroft: a note for the sysop\n");
    EXPECT_EQ(noticeOnStderr(true, false), "zandroft: a note for the sysop\n") << "a host that logs standard error";
    EXPECT_EQ(noticeOnStderr(true, true), "") << "never to the caller";
}

}  // namespace
