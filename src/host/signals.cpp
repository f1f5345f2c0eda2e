#include "host/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace signals {
namespace {

volatile std::sig_atomic_t& hangup = processSignals::hangupFlag;
volatile std::sig_atomic_t& terminate = processSignals::terminateFlag;
volatile std::sig_atomic_t& terminateSigno = processSignals::firstTerminate;  // the first of them, for the log
// The self-pipe: a handler writes to [1], the waits poll [0]. Never drained, so that once a
// signal came every later wait returns at once while the session ends.
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t blockingFd = -1;

// fcntl is async-signal-safe; a descriptor that is non-blocking already is left alone.
void releaseBlockingFd() {
    const int fd = blockingFd;
    if (fd < 0) return;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void wake() {
    const int savedErrno = errno;
    releaseBlockingFd();
    const char byte = 1;
    // A full pipe is as awake as it gets: the failure changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

void onHangup(int) {
    hangup = 1;
    wake();
}

void onTerminate(int signo) {
    if (terminate == 0) terminateSigno = signo;
    terminate = 1;
    wake();
}

void handle(int signo, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call (an open of a FIFO, a read, a write to the line) must
    // return EINTR, so that its caller looks at the flags instead of waiting on for ever.
    action.sa_flags = 0;
    sigaction(signo, &action, nullptr);
}

}  // namespace

void install() {
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    handle(SIGHUP, onHangup);
    handle(SIGTERM, onTerminate);
    handle(SIGINT, onTerminate);
    // Ctrl-\ at the sysop's keyboard would otherwise kill the door with the terminal raw.
    handle(SIGQUIT, onTerminate);
    // A write to a vanished peer shows up as a write error, which the serial kit reads as a
    // hang-up.
    handle(SIGPIPE, SIG_IGN);
    // Ctrl-Z at the sysop's keyboard would stop the door with a caller on the line.
    handle(SIGTSTP, SIG_IGN);
    // Past a file size limit set by the host a write fails (EFBIG) instead of killing the door,
    // and the log stops as on a full disk.
    handle(SIGXFSZ, SIG_IGN);
    // A host may start the door with these blocked (the mask of the thread that forked it is
    // inherited): they would never arrive. One already pending is handled here, at once.
    sigset_t endings;
    sigemptyset(&endings);
    for (int signo : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&endings, signo);
    sigprocmask(SIG_UNBLOCK, &endings, nullptr);
}

void releaseOnSignal(int fd) {
    blockingFd = fd;
    // Set before the look: a signal either finds it registered or is seen here.
    if (anySeen()) releaseBlockingFd();
}

int wakeHandle() { return wakePipe[0]; }

}  // namespace signals
