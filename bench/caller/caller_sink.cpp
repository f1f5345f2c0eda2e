#include "caller_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

int msLeft(Steady::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

const char* sinkName(SinkKind kind) { return kind == SinkKind::socket ? "socket" : "pty"; }

CallerSink::CallerSink(SinkKind kind) : kind_(kind) {
    if (kind == SinkKind::socket) {
        int pair[2];
        check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
        fd_ = pair[0];
        childEnd_ = pair[1];
        return;
    }
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0, "posix_openpt");
    childEnd_ = ::open(ptsname(fd_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(childEnd_ >= 0, "open pty");
    // Raw, as the door sets its line, so that cat's bytes pass untranslated too.
    termios t{};
    check(tcgetattr(childEnd_, &t) == 0, "tcgetattr");
    cfmakeraw(&t);
    check(tcsetattr(childEnd_, TCSANOW, &t) == 0, "tcsetattr");
}

CallerSink::~CallerSink() {
    closeChildEnd();
    hangUp();
}

void CallerSink::closeChildEnd() {
    if (childEnd_ >= 0) ::close(childEnd_);
    childEnd_ = -1;
}

void CallerSink::hangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::uint64_t CallerSink::readUntil(std::string_view marker, double seconds) {
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    std::uint64_t total = 0;
    std::vector<char> chunk(1 << 16);
    // Every marker is a question the door then waits on, so it ends what has come, give or take
    // a few bytes: only the last bytes are looked at. Searching all the door sends would cost
    // the reader more than the peers' plain reader pays, and the door would be timed for it.
    const std::size_t kept = std::max<std::size_t>(256, 2 * marker.size());
    for (;;) {
        if (std::size_t at = seen_.find(marker); at != std::string::npos) {
            seen_.erase(0, at + marker.size());
            return total;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, msLeft(deadline)) <= 0) throw std::runtime_error("no \"" + std::string(marker) + "\" in time");
        ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the line ended before \"" + std::string(marker) + "\"");
        const auto got = static_cast<std::size_t>(n);
        total += got;
        if (got >= kept) {
            seen_.assign(chunk.data() + got - kept, kept);
        } else {
            seen_.append(chunk.data(), got);
            if (seen_.size() > kept) seen_.erase(0, seen_.size() - kept);
        }
    }
}

std::uint64_t CallerSink::readToEnd(double seconds) {
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    std::uint64_t total = 0;
    std::vector<char> chunk(1 << 16);
    seen_.clear();
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, msLeft(deadline)) <= 0) throw std::runtime_error("the line did not end in time");
        ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return total;  // end of file, or EIO once a pty's last slave closed
        total += static_cast<std::uint64_t>(n);
    }
}

void CallerSink::send(std::string_view bytes) const {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        check(n > 0, "write to the door");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}
