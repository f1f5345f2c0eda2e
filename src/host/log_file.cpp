#include "host/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// "2026-12-24T05:09:33+01:00", the local time with its offset from UTC.
std::string isoLocalTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char text[40];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    std::snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

// A control byte (from a caller's name or search text) would break the one-line-per-event
// form or act on the terminal of whoever reads the log, and so would a byte from 128 up: a
// terminal that reads UTF-8 takes C2 9B as CSI. Those bytes are code page 437 text, not UTF-8,
// so nothing readable is lost by writing every one of them as \xNN.
void appendVisible(std::string& line, std::string_view event) {
    for (const char c : event) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
}

class LogFile final : public EventLog {
public:
    explicit LogFile(int fd) : fd_(fd), pid_(std::to_string(::getpid())) {}
    ~LogFile() override { ::close(fd_); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void writeLine(std::string_view event) override {
        std::string line = isoLocalTime();
        line += " [" + pid_ + "] ";
        appendVisible(line, event);
        line += '\n';
        // One write, so that the lines of several nodes never mix. A log that is full or gone
        // loses the line; the session does not wait for it or end because of it.
        ssize_t written;
        do {
            written = ::write(fd_, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
    }

private:
    int fd_;
    std::string pid_;
};

bool sameFile(const struct stat& a, int fd) {
    struct stat b {};
    return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A terminal is the sysop's screen or the caller's line; a socket or FIFO that is also the
// door's standard input or output may be the caller's line on stdio.
const char* refusal(int fd) {
    if (::isatty(fd)) return "a terminal, not a file";
    struct stat info {};
    if (::fstat(fd, &info) != 0) return nullptr;
    if ((S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode)) &&
        (sameFile(info, STDIN_FILENO) || sameFile(info, STDOUT_FILENO)))
        return "the door's standard input or output, which may be the caller's line";
    return nullptr;
}

}  // namespace

std::string logFileSetting() {
    const char* value = std::getenv("ZANDROFT_LOG");
    return value == nullptr ? std::string() : std::string(value);
}

LogOpening openLogFile(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        std::string reason = std::strerror(error);
        struct stat info {};
        if (error == ENXIO && ::stat(hostPath.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
            reason += ": a FIFO that nothing reads";
        return {nullptr, hostPath + ": " + reason};
    }
    if (const char* refused = refusal(fd)) {
        ::close(fd);
        return {nullptr, hostPath + ": " + refused};
    }
    return {std::make_unique<LogFile>(fd), {}};
}
