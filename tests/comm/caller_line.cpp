/*
 * Builds one end of a pty, socket pair or pipe pair for the tests and hands the other to a serial
 * kit, so a test can play the caller. The constructor creates the descriptors, records the line in
 * the settings and then makes the kit; the port stays closed until open is called. Bytes written
 * to toKit come out through drainKit, and what the kit sends is read from fromKit. A failed system
 * call during setup or typing throws.
 */
#include "caller_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakes/fake_environment.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed, errno " + std::to_string(errno));
}

// Leaves -1 behind, so closing the same variable again does nothing.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::string kindName(LineKind kind) {
    switch (kind) {
        case LineKind::ptyDevice: return "ptyDevice";
        case LineKind::ptyStdio: return "ptyStdio";
        case LineKind::socketStdio: return "socketStdio";
        case LineKind::pipeStdio: return "pipeStdio";
    }
    return "?";
}

void PrintTo(LineKind kind, std::ostream* os) { *os << kindName(kind); }

KitEnvironment testEnvironment(std::map<std::string, std::string> variables, int stdinFd, int stdoutFd) {
    KitEnvironment env;
    env.settings = std::make_shared<FakeEnvironment>(std::move(variables));
    env.sysClassTty = "/nonexistent/sys/class/tty";
    env.stdinFd = stdinFd;
    env.stdoutFd = stdoutFd;
    return env;
}

CallerLine::CallerLine(LineKind k, std::map<std::string, std::string> vars) : kind(k) {
    switch (kind) {
        case LineKind::ptyDevice:
        case LineKind::ptyStdio: {
            int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            check(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0, "posix_openpt");
            // ptsname returns storage that a later call may overwrite, so the path is copied.
            slavePath = ptsname(master);
            slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            check(slave >= 0, "open slave");
            // A pty master carries both directions; closePeer detects the shared descriptor by
            // comparing the two fields.
            toKit = fromKit = master;
            if (kind == LineKind::ptyDevice) {
                vars["ZANDROFT_COM1"] = slavePath;
            } else {
                vars["ZANDROFT_COM1"] = "stdio";
                kitIn_ = kitOut_ = slave;
            }
            break;
        }
        case LineKind::socketStdio: {
            int pair[2];
            check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
            toKit = fromKit = pair[0];
            kitIn_ = kitOut_ = pair[1];
            vars["ZANDROFT_COM1"] = "stdio";
            break;
        }
        case LineKind::pipeStdio: {
            int in[2], out[2];
            check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0, "pipe");
            kitIn_ = in[0];
            toKit = in[1];
            fromKit = out[0];
            kitOut_ = out[1];
            vars["ZANDROFT_COM1"] = "stdio";
            break;
        }
    }
    // Made last, because the settings and descriptors must be complete when the kit receives them.
    kit = makeLinuxSerialKit(testEnvironment(std::move(vars), kitIn_, kitOut_));
}

CallerLine::~CallerLine() {
    // The kit goes first, while the descriptors it was handed are still open for it to restore.
    kit.reset();
    closePeer();
    if (kitIn_ != slave) closeFd(kitIn_);
    if (kitOut_ != slave && kitOut_ != kitIn_) closeFd(kitOut_);
    closeFd(slave);
}

void CallerLine::open(std::int16_t flowControl, std::int16_t dataBits, std::int16_t parity, std::int16_t stopBits,
                      std::int32_t speed, std::int16_t fossil) {
    kit->comOpen({.port = 1,
                  .dataBits = dataBits,
                  .parity = parity,
                  .stopBits = stopBits,
                  .speed = speed,
                  .flowControl = flowControl,
                  .fossil = fossil},
                 irq);
}

void CallerLine::type(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop resumes at the first unsent one.
        ssize_t n = ::write(toKit, bytes.data() + done, bytes.size() - done);
        check(n > 0, "write to kit");
        done += static_cast<std::size_t>(n);
    }
}

std::string CallerLine::received(std::size_t count, int timeoutMs) const {
    std::string got;
    char chunk[65536];
    while (got.size() < count) {
        pollfd p{fromKit, POLLIN, 0};
        // The timeout restarts for each chunk, so a slow trickle can take longer than timeoutMs in
        // total.
        if (::poll(&p, 1, timeoutMs) <= 0) break;
        // Never reads past count: for 100000 bytes, a full first read of 65536 leaves at most
        // 34464 for the next, and later bytes stay in the line.
        ssize_t n = ::read(fromKit, chunk, std::min(sizeof chunk, count - got.size()));
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

bool CallerLine::silent(int timeoutMs) const {
    pollfd p{fromKit, POLLIN, 0};
    // A hang-up also makes poll return 1, so a closed line does not count as silent.
    return ::poll(&p, 1, timeoutMs) == 0;
}

std::string CallerLine::drainKit() const {
    std::string got;
    for (int round = 0; round < 50; ++round) {  // a hung-up line stays readable
        while (kit->comCharWaiting() == 1) got.push_back(static_cast<char>(kit->comReadChar()));
        pollfd p{kit->waitHandle(), POLLIN, 0};
        // 200 ms without input ends the drain.
        if (::poll(&p, 1, 200) <= 0) break;
    }
    return got;
}

void CallerLine::hangUp() { closePeer(); }

void CallerLine::closePeer() {
    // Must compare before toKit is closed, since closeFd changes it to -1 and a shared descriptor
    // would then be closed twice.
    if (fromKit != toKit) closeFd(fromKit);
    closeFd(toKit);
    fromKit = -1;
}
