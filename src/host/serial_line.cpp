#include "host/serial_line.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/same_file.h"
#include "host/signals.h"

namespace {

struct SpeedCode {
    std::int32_t bitsPerSecond;
    speed_t code;
};

constexpr SpeedCode speedCodes[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// B0 (which would hang up) stands for a speed termios has no code for.
speed_t speedCode(std::int32_t bitsPerSecond) {
    for (const SpeedCode& s : speedCodes)
        if (s.bitsPerSecond == bitsPerSecond) return s.code;
    return B0;
}

// Nothing for a size the line cannot have (CS5 is 0, so 0 cannot say it).
std::optional<tcflag_t> sizeFlag(std::int16_t dataBits) {
    switch (dataBits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        case 8: return CS8;
        default: return std::nullopt;
    }
}

bool isSocket(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// One file behind both: the same descriptor, or two for one pty or socket.
bool sameFiles(int a, int b) {
    if (a == b) return true;
    struct stat st {};
    return fstat(a, &st) == 0 && sameFile(st, b);
}

int fileFlags(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags < 0 ? 0 : flags;
}

void setNonBlocking(int fd, int flags) { fcntl(fd, F_SETFL, flags | O_NONBLOCK); }

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void makeRaw(termios& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC |
                                         IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void setFormat(termios& t, const LineSettings& s) {
    if (std::optional<tcflag_t> size = sizeFlag(s.dataBits)) {
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        t.c_cflag |= *size;
    }
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB);
    if (s.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (s.parity == 2) t.c_cflag |= PARENB;
    if (s.twoStopBits) t.c_cflag |= CSTOPB;
    if (speed_t code = speedCode(s.speed); code != B0) {
        cfsetispeed(&t, code);
        cfsetospeed(&t, code);
    }
}

void setFlowControl(termios& t, const LineSettings& s) {
    if (s.xonXoff) t.c_iflag |= IXON | IXOFF;
    if (s.rtsCts) {
        t.c_cflag |= CRTSCTS;
    } else {
        t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    }
}

}  // namespace

termios sessionTermios(termios found, const LineSettings& settings) {
    makeRaw(found);
    if (!settings.keepFormat) setFormat(found, settings);
    setFlowControl(found, settings);
    return found;
}

std::unique_ptr<SerialLine> SerialLine::openDevice(const std::string& path) {
    // O_NONBLOCK: a modem line without carrier must not hold the open.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail("open");
    return std::unique_ptr<SerialLine>(new SerialLine(fd, fd, true));
}

std::unique_ptr<SerialLine> SerialLine::adopt(int readFd, int writeFd) {
    return std::unique_ptr<SerialLine>(new SerialLine(readFd, writeFd, false));
}

std::unique_ptr<SerialLine> SerialLine::own(int fd) {
    return std::unique_ptr<SerialLine>(new SerialLine(fd, fd, true));
}

SerialLine::SerialLine(int readFd, int writeFd, bool owned)
    : readFd_(readFd), writeFd_(writeFd), owned_(owned), tty_(isatty(readFd) == 1),
      writeIsSocket_(isSocket(writeFd)), outputApart_(!sameFiles(readFd, writeFd)) {}

SerialLine::~SerialLine() { restore(); }

void SerialLine::configure(const LineSettings& settings) {
    if (configured_) return;
    foundReadFlags_ = fileFlags(readFd_);
    foundWriteFlags_ = fileFlags(writeFd_);
    if (tty_) {
        if (tcgetattr(readFd_, &found_) != 0) fail("tcgetattr");
        haveTermios_ = true;
        int lines = 0;
        haveModemLines_ = ioctl(readFd_, TIOCMGET, &lines) == 0;
        foundModemLines_ = lines;
        termios session = sessionTermios(found_, settings);
        if (tcsetattr(readFd_, TCSANOW, &session) != 0) fail("tcsetattr");
        if (haveModemLines_) {
            int raise = TIOCM_DTR | TIOCM_RTS;
            ioctl(readFd_, TIOCMBIS, &raise);
        }
        // DCD is the carrier wherever the line has modem lines, whatever CLOCAL says: Linux
        // leaves CLOCAL on for serial ports by default, and the kernel's hang-up then never
        // comes, so the kit asks for DCD itself.
        watchCarrier_ = haveModemLines_;
    }
    configured_ = true;
    setNonBlocking(readFd_, foundReadFlags_);
    if (writeFd_ != readFd_) setNonBlocking(writeFd_, foundWriteFlags_);
    if (tty_ && !watchCarrier_ && isatty(writeFd_) == 1) openSendDescription();
}

// A non-blocking write to a pty takes only the few KiB it has room for, and a poll then wakes for
// every few KiB the caller reads: several calls a batch. A blocking write sleeps in the kernel
// until the whole batch is taken. The host's descriptors must keep their flags, so the blocking
// one is a description of the line's own. It is safe without modem lines only: the kernel's
// hang-up of the line ends a blocked write, where a DCD drop under CLOCAL would wake nothing.
void SerialLine::openSendDescription() {
    // Opened again, a pty's master side would be a new pty: the caller would get nothing.
    unsigned ptyNumber = 0;
    if (ioctl(writeFd_, TIOCGPTN, &ptyNumber) == 0) return;
    const std::string self = "/proc/self/fd/" + std::to_string(writeFd_);
    // O_NONBLOCK for the open alone: it must not wait for a carrier.
    const int fd = ::open(self.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;  // the shared descriptor serves, a poll at a time
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    sendFd_ = fd;
    // From here a signal, or one that came before, leaves it non-blocking, so that no write the
    // signal races with, and no write on the way out, sleeps behind a caller who stopped reading.
    signals::releaseOnSignal(fd);
}

void SerialLine::closeSendDescription() {
    if (sendFd_ < 0) return;
    signals::releaseOnSignal(-1);  // before the close: the number may be reused at once
    ::close(sendFd_);
    sendFd_ = -1;
}

void SerialLine::restore() {
    if (configured_) {
        closeSendDescription();
        // TCSANOW: draining could wait for ever behind an XOFF or a dropped CTS.
        if (haveTermios_) tcsetattr(readFd_, TCSANOW, &found_);
        if (haveModemLines_) {
            // DTR and RTS as found. Giving back HUPCL as found hangs up no one: while a caller
            // is on the line the BBS holds the device open too, so this close is not the last.
            int up = foundModemLines_ & (TIOCM_DTR | TIOCM_RTS);
            int down = ~foundModemLines_ & (TIOCM_DTR | TIOCM_RTS);
            if (up != 0) ioctl(readFd_, TIOCMBIS, &up);
            if (down != 0) ioctl(readFd_, TIOCMBIC, &down);
        }
        fcntl(readFd_, F_SETFL, foundReadFlags_);
        if (writeFd_ != readFd_) fcntl(writeFd_, F_SETFL, foundWriteFlags_);
        configured_ = false;
    }
    if (owned_ && readFd_ >= 0) {
        ::close(readFd_);
        readFd_ = writeFd_ = -1;
    }
}

bool SerialLine::carrierDetected() const {
    if (!watchCarrier_) return true;
    int lines = 0;
    if (ioctl(readFd_, TIOCMGET, &lines) != 0) return false;
    return (lines & TIOCM_CAR) != 0;
}

LineIo SerialLine::read(char* buffer, std::size_t room, std::size_t& got) {
    got = 0;
    ssize_t n = ::read(readFd_, buffer, room);
    if (n > 0) {
        got = static_cast<std::size_t>(n);
        return LineIo::done;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return LineIo::wouldBlock;
    if (n < 0 && errno == EINTR) return LineIo::interrupted;
    return LineIo::hungUp;  // end of file, EIO after a hang-up, a reset connection
}

LineIo SerialLine::write(const char* data, std::size_t size, std::size_t& put) {
    put = 0;
    // MSG_NOSIGNAL: a socket closed by the far end gives EPIPE, never SIGPIPE.
    ssize_t n = writeIsSocket_ ? ::send(writeFd_, data, size, MSG_NOSIGNAL)
                               : ::write(sendFd_ >= 0 ? sendFd_ : writeFd_, data, size);
    if (n >= 0) {
        put = static_cast<std::size_t>(n);
        return LineIo::done;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return LineIo::wouldBlock;
    if (errno == EINTR) return LineIo::interrupted;
    return LineIo::hungUp;
}
