#include "host/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "child_process.h"

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(Signals, EachSignalSetsItsFlagAndWakesEveryLaterWait) {
    struct Case {
        int signo;
        bool hangup;
        bool terminate;
    };
    for (const Case& c : {Case{SIGHUP, true, false}, Case{SIGTERM, false, true}, Case{SIGINT, false, true}, Case{SIGQUIT, false, true}}) {
        const int result = runInChild([&] {
            if (signals::wakeHandle() != -1) return 1;
            signals::install();
            const int wake = signals::wakeHandle();
            if (wake < 0 || readable(wake)) return 2;
            if (signals::hangupSeen() || signals::terminateSeen() || signals::anySeen()) return 3;
            raise(c.signo);
            if (signals::hangupSeen() != c.hangup || signals::terminateSeen() != c.terminate) return 4;
            if (!signals::anySeen()) return 4;
            if (signals::terminateSignal() != (c.terminate ? c.signo : 0)) return 6;
            // Never drained: a second wait is woken as well.
            if (!readable(wake) || !readable(wake)) return 5;
            return 0;
        });
        EXPECT_EQ(result, 0) << strsignal(c.signo);
    }
}

TEST(Signals, AWriteToAClosedPipeFailsInsteadOfKilling) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  int fds[2];
                  if (pipe(fds) != 0) return 1;
                  close(fds[0]);
                  const char byte = 'x';
                  return write(fds[1], &byte, 1) == -1 && errno == EPIPE ? 0 : 2;
              }),
              0);
}

TEST(Signals, TheStopKeyDoesNotStopTheDoor) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  raise(SIGTSTP);  // stopped, the child would never return
                  return signals::terminateSeen() || signals::hangupSeen() ? 1 : 0;
              }),
              0);
}

TEST(Signals, AFloodOfSignalsNeverBlocksInTheHandler) {
    // Far more signals than the wake pipe holds: a blocking pipe would hang the handler.
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  for (int i = 0; i < 100000; ++i) raise(SIGTERM);
                  return signals::terminateSeen() ? 0 : 1;
              }),
              0);
}

// A descriptor whose writes block is made non-blocking by a signal, also by one that came before
// it was named, and left alone once it was given up.
TEST(Signals, ASignalLeavesTheNamedBlockingDescriptorNonBlocking) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  int named[2], givenUp[2], late[2];
                  if (pipe(named) != 0 || pipe(givenUp) != 0 || pipe(late) != 0) return 1;
                  const auto blocks = [](int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; };
                  signals::releaseOnSignal(givenUp[1]);
                  signals::releaseOnSignal(-1);
                  signals::releaseOnSignal(named[1]);
                  if (!blocks(named[1])) return 2;
                  raise(SIGHUP);
                  if (blocks(named[1])) return 3;
                  if (!blocks(givenUp[1])) return 4;
                  // Named after the signal: released at once.
                  signals::releaseOnSignal(late[1]);
                  if (blocks(late[1])) return 5;
                  if ((fcntl(late[1], F_GETFL) & O_ACCMODE) != O_WRONLY) return 6;
                  signals::releaseOnSignal(-1);
                  return 0;
              }),
              0);
}

// Without restarting, a call that would block for ever (an open of a FIFO that no one writes, a
// read of a silent pipe) returns EINTR and its caller can look at the flags.
TEST(Signals, ASignalEndsABlockingOpenAndABlockingRead) {
    EXPECT_EQ(runInChild([] {
                  signals::install();
                  char folder[] = "/tmp/zandroft-fifo-XXXXXX";
                  if (mkdtemp(folder) == nullptr) return 1;
                  const std::string fifo = std::string(folder) + "/fifo";
                  if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
                  int fds[2];
                  if (pipe(fds) != 0) return 1;
                  const pthread_t waiter = pthread_self();
                  std::thread other([&] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      pthread_kill(waiter, SIGTERM);
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      pthread_kill(waiter, SIGHUP);
                  });
                  const int opened = open(fifo.c_str(), O_RDONLY);
                  const int openError = errno;
                  char byte = 0;
                  const ssize_t got = read(fds[0], &byte, 1);
                  const int readError = errno;
                  other.join();
                  unlink(fifo.c_str());
                  rmdir(folder);
                  if (opened != -1 || openError != EINTR || !signals::terminateSeen()) return 2;
                  if (got != -1 || readError != EINTR || !signals::hangupSeen()) return 3;
                  return 0;
              }),
              0);
}

}  // namespace
