/*
 * Plays the host's part of a caller's line and keeps its own hold on the descriptors handed to the
 * door, so that their state can be compared after the exit. The constructor makes the sockets, pty
 * or pipes before the door starts, and the environment, drop file and stdio tell the door where
 * they are. reach() must follow the start, because for the two ways that connect back it fills in
 * the host's ends. The hang-ups act on those ends, and the destructor closes what is left. A setup
 * step that breaks off early leaves the ends at -1, which reach() reports as false.
 */
#include "line_host.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "tcp_host.h"

namespace {

// Small socket buffers, so that a caller who stops reading holds the door in a long search: at
// the kernel's own sizes a loopback connection buffers several MiB.
constexpr int socketBuffer = 32 * 1024;

// Setting -1 makes a second call harmless: the destructor closes again after a hang-up, when the
// old number may already belong to another descriptor.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Field by field, since a comparison of raw memory would also take in any padding.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

std::string wayName(LineWay way) {
    switch (way) {
        case LineWay::inheritedTcp: return "InheritedTcp";
        case LineWay::connectTcp: return "ConnectTcp";
        case LineWay::connectUnix: return "ConnectUnix";
        case LineWay::rawTelnet: return "RawTelnet";
        case LineWay::door32Socket: return "Door32Socket";
        case LineWay::ptyStdio: return "PtyStdio";
        case LineWay::pipeStdio: return "PipeStdio";
    }
    return "Unknown";
}

// The modes count only when both sides have them; the flags are compared in the order the
// descriptors were handed over.
bool LineState::operator==(const LineState& other) const {
    return flags == other.flags && haveModes == other.haveModes && (!haveModes || sameModes(modes, other.modes));
}

// Flags print in octal, as the Linux headers write them: O_RDWR with O_NONBLOCK is 02 + 04000 on
// x86 and reads " 04002 (non-blocking)".
std::string describe(const LineState& state) {
    std::string text = "flags";
    char part[96];
    for (int flags : state.flags) {
        std::snprintf(part, sizeof part, " %#o%s", static_cast<unsigned>(flags),
                      (flags & O_NONBLOCK) != 0 ? " (non-blocking)" : "");
        text += part;
    }
    if (state.haveModes) {
        std::snprintf(part, sizeof part, ", modes iflag %#o oflag %#o cflag %#o lflag %#o",
                      static_cast<unsigned>(state.modes.c_iflag), static_cast<unsigned>(state.modes.c_oflag),
                      static_cast<unsigned>(state.modes.c_cflag), static_cast<unsigned>(state.modes.c_lflag));
        text += part;
    }
    return text;
}

LineHost::LineHost(LineWay lineWay, const std::string& nodePath) : way(lineWay), nodePath_(nodePath) {
    switch (way) {
        case LineWay::inheritedTcp:
        case LineWay::rawTelnet:
        case LineWay::door32Socket: {
            // One thread can play both ends: the kernel completes a loopback connection in the
            // listener's backlog, so the connect returns before anyone accepts.
            listener_ = loopbackListener(port_, socketBuffer);
            // Without SOCK_CLOEXEC: the door inherits it at this number.
            const int door = connectLoopback(port_, 0, socketBuffer);
            if (door < 0) break;
            doorFds_ = {door};
            hostRead_ = hostWrite_ = acceptWithin(listener_, 5000);
            break;
        }
        // Only listening for now; the door connects once it runs, and reach() accepts it.
        case LineWay::connectTcp: listener_ = loopbackListener(port_, socketBuffer); break;
        case LineWay::connectUnix: {
            socketPath_ = nodePath + "/line.sock";
            listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The node path has to be short enough for the whole socket path and its ending zero
            // to fit sun_path, 108 bytes on Linux.
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath_.c_str());
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
            listen(listener_, 1);
            break;
        }
        case LineWay::ptyStdio: {
            // O_NOCTTY keeps the test process from taking this terminal as its own controlling
            // one. The slave can be opened only after grantpt and unlockpt.
            const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            char name[64];
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
                ptsname_r(master, name, sizeof name) != 0) {
                if (master >= 0) ::close(master);
                break;
            }
            hostRead_ = hostWrite_ = master;
            // The host holds the slave too, as the one that made the pty; its modes are the
            // kernel's: cooked and echoing.
            doorFds_ = {open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)};
            break;
        }
        case LineWay::pipeStdio: {
            int in[2];
            int out[2];
            if (pipe2(in, O_CLOEXEC) != 0) break;
            // The first pipe is in no member yet, so the destructor would not know of it and it is
            // closed here.
            if (pipe2(out, O_CLOEXEC) != 0) {
                ::close(in[0]);
                ::close(in[1]);
                break;
            }
            hostWrite_ = in[1];
            hostRead_ = out[0];
            // Input first, output second: doorStdio() relies on this order.
            doorFds_ = {in[0], out[1]};
            break;
        }
    }
}

LineHost::~LineHost() {
    closeHostEnds();
    for (int& fd : doorFds_) closeFd(fd);
    closeFd(listener_);
    // Closing a Unix socket leaves its name in the directory.
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
}

// A descriptor of 7 gives "ZANDROFT_LINE=fd:7". If setup left no descriptor, at(0) throws instead
// of naming a wrong one.
std::vector<std::string> LineHost::environment() const {
    switch (way) {
        case LineWay::inheritedTcp: return {"ZANDROFT_LINE=fd:" + std::to_string(doorFds_.at(0))};
        case LineWay::rawTelnet:
            return {"ZANDROFT_LINE=fd:" + std::to_string(doorFds_.at(0)), "ZANDROFT_TELNET=yes"};
        case LineWay::connectTcp: return {"ZANDROFT_LINE=tcp:127.0.0.1:" + std::to_string(port_)};
        case LineWay::connectUnix: return {"ZANDROFT_LINE=unix:" + socketPath_};
        case LineWay::ptyStdio:
        case LineWay::pipeStdio: return {"ZANDROFT_LINE=stdio"};
        case LineWay::door32Socket: return {};
    }
    return {};
}

std::vector<std::string> LineHost::doorEnvironment() const {
    std::vector<std::string> settings = {"ZANDROFT_DRIVE_C=" + nodePath_, "ZANDROFT_LOG=" + nodePath_ + "/door.log"};
    for (const std::string& setting : environment()) settings.push_back(setting);
    return settings;
}

void LineHost::writeDropFile(const NodeFixture& node, const std::string& pageLength) const {
    if (way == LineWay::door32Socket) {
        // As the socket host writes it: LF line ends, comm type 2, the handle, ANSI.
        node.write("DOOR32.SYS", door32Sys("2", std::to_string(doorFds_.at(0))));
        return;
    }
    node.write("DOOR.SYS", crlf({"COM0:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "",
                                 "30", "1", "", "3600", "60", "GR", pageLength}));
}

// DOOR32.SYS has to be dealt with first, as environment() is empty for it and front() needs an
// element.
std::string LineHost::lineInWords() const {
    if (way == LineWay::door32Socket)
        return "the socket on descriptor " + std::to_string(doorFds_.at(0)) + " that DOOR32.SYS line 2 names";
    return environment().front();
}

DoorStdio LineHost::doorStdio() const {
    switch (way) {
        case LineWay::ptyStdio: return {doorFds_.at(0), doorFds_.at(0), true};
        case LineWay::pipeStdio: return {doorFds_.at(0), doorFds_.at(1)};
        default: return {};
    }
}

bool LineHost::reach() {
    // A longer wait than in the constructor, because the door must first start up before it can
    // connect.
    if (way == LineWay::connectTcp || way == LineWay::connectUnix) hostRead_ = hostWrite_ = acceptWithin(listener_, 10000);
    return hostRead_ >= 0 && hostWrite_ >= 0;
}

// The length is given because a string built from the bare literal would stop at the zero byte;
// telnet sends a lone carriage return as CR NUL.
std::string LineHost::enter() const { return way == LineWay::rawTelnet ? std::string("\r\0", 2) : "\r"; }

// Status flags belong to the open file, which the door's inherited copy shares, and modes belong
// to the terminal, so the host's own descriptors show what the door changed. Empty for the ways
// that connect back.
LineState LineHost::doorSide() const {
    LineState state;
    for (int fd : doorFds_) state.flags.push_back(fcntl(fd, F_GETFL));
    if (!doorFds_.empty() && isatty(doorFds_[0]) == 1) state.haveModes = tcgetattr(doorFds_[0], &state.modes) == 0;
    return state;
}

bool LineHost::handsDescriptors() const { return !doorFds_.empty(); }

// On a socket or pty both ends are one number, to be closed once; closeFd then clears only
// hostRead_, so hostWrite_ is cleared by hand.
void LineHost::closeHostEnds() {
    if (hostWrite_ != hostRead_) closeFd(hostWrite_);
    closeFd(hostRead_);
    hostWrite_ = -1;
}

void LineHost::close() { closeHostEnds(); }

bool LineHost::reset() {
    if (way == LineWay::connectUnix || way == LineWay::ptyStdio || way == LineWay::pipeStdio) return false;
    // Lingering on for zero seconds makes the close drop unsent data and send a reset in place of
    // the normal end, so it must be set before the close.
    const linger now{1, 0};
    setsockopt(hostRead_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    closeHostEnds();
    return true;
}

// A pipe's sending side is a descriptor of its own and can be closed. A socket needs shutdown,
// since closing it would end the reading side too.
bool LineHost::halfClose() {
    if (way == LineWay::ptyStdio) return false;
    if (way == LineWay::pipeStdio) {
        closeFd(hostWrite_);
        return true;
    }
    return shutdown(hostWrite_, SHUT_WR) == 0;
}

bool LineHost::breakWrites() {
    if (way == LineWay::pipeStdio) {
        // With its last reader gone, the door's output pipe fails with EPIPE, while hostWrite_
        // keeps its input open.
        closeFd(hostRead_);
        return true;
    }
    return false;
}
