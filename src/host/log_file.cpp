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
#include <utility>

#include "ascii/character_class.h"
#include "host/same_file.h"
#include "host/terminal_device.h"
#include "records/environment.h"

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
        if (!isPrintable(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            line += escaped;
        } else {
            line += c;
        }
    }
}

class LogFile final : public EventLog {
public:
    LogFile(int fd, std::string path, bool readable)
        : fd_(fd), path_(std::move(path)), readable_(readable), pid_(std::to_string(::getpid())) {}
    ~LogFile() override { ::close(fd_); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void writeLine(std::string_view event) override {
        if (stopped_) return;
        std::string line = lastLineCut() ? "\n" : "";
        line += isoLocalTime();
        line += " [" + pid_ + "] ";
        appendVisible(line, event);
        line += '\n';
        // One write, so that the lines of several nodes never mix.
        ssize_t written;
        do {
            written = ::write(fd_, line.data(), line.size());
        } while (written < 0 && errno == EINTR);
        if (written == static_cast<ssize_t>(line.size())) return;
        // A FIFO whose reader is behind took nothing: that line is lost whole, the next may go.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // Cut short or refused (a full disk, a quota): every later line would be cut or lost as
        // well. The session neither waits for the log nor ends because of it.
        stopped_ = true;
        failure_ = path_ + ": " +
                   (written < 0 ? std::string(std::strerror(errno))
                                : "only " + std::to_string(written) + " of a line's " + std::to_string(line.size()) +
                                      " bytes were written (a full disk or quota?)");
    }

    std::string takeFailure() override { return std::exchange(failure_, std::string()); }

private:
    // Whether the file's last byte ends no line: a line was cut there, by this door or by another
    // node's sharing the log. Only a file this door may read can tell.
    bool lastLineCut() const {
        struct stat info {};
        if (!readable_ || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return false;
        char last = '\n';
        return ::pread(fd_, &last, 1, info.st_size - 1) == 1 && last != '\n';
    }

    int fd_;
    std::string path_;
    bool readable_;
    std::string pid_;
    bool stopped_ = false;
    std::string failure_;
};

constexpr int appendFlags = O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int newFlags = appendFlags | O_RDWR | O_CREAT;  // a new file the door may read too

// Opens a log that the look found. A regular file is opened for reading too where the door may,
// to see whether its last line was cut; a FIFO never is, since the door would then be its own
// reader. -1 with errno on failure.
int openFound(const std::string& hostPath, const struct stat& looked, bool& readable) {
    if (S_ISREG(looked.st_mode)) {
        const int fd = ::open(hostPath.c_str(), appendFlags | O_RDWR);
        readable = fd >= 0;
        if (fd >= 0 || errno != EACCES) return fd;
    }
    return ::open(hostPath.c_str(), appendFlags | O_WRONLY);
}

LogOpening openingFailure(const std::string& hostPath, int error) {
    std::string reason = std::strerror(error);
    struct stat info {};
    if (error == ENXIO && ::stat(hostPath.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
        reason += ": a FIFO that nothing reads";
    return {nullptr, hostPath + ": " + reason};
}

}  // namespace

// Why what the path names is no log, or null. A device is never opened to ask: an open of a
// serial port raises DTR. A terminal is the sysop's screen or the caller's line; a FIFO that is
// also the door's standard input or output may be the caller's line on stdio.
const char* logRefusal(const struct stat& info) {
    if (S_ISCHR(info.st_mode) && isTerminalDevice(info.st_rdev)) return "a terminal, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device, not a file";
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    const bool stdio = sameFile(info, STDIN_FILENO) || sameFile(info, STDOUT_FILENO);
    if ((S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode)) && stdio)
        return "the door's standard input or output, which may be the caller's line";
    if (S_ISSOCK(info.st_mode)) return "a socket, not a file";
    return nullptr;
}

std::string logFileSetting(const Environment& env) { return env.text("ZANDROFT_LOG"); }

LogOpening openLogFile(const std::string& hostPath) {
    const char* const path = hostPath.c_str();
    struct stat looked {};
    if (::stat(path, &looked) != 0) {
        if (errno != ENOENT) return openingFailure(hostPath, errno);
        // Nothing there: made as a new file, so that whatever took the name meanwhile is never
        // opened. A symbolic link to a file yet to be made is followed, as the sysop meant.
        int fd = ::open(path, newFlags | O_EXCL, 0666);
        struct stat link {};
        if (fd < 0 && errno == EEXIST && ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path, &looked) != 0)
            fd = ::open(path, newFlags, 0666);
        if (fd >= 0) {
            if (::fstat(fd, &looked) != 0 || !S_ISREG(looked.st_mode)) {
                ::close(fd);
                return {nullptr, hostPath + ": replaced while it was being opened"};
            }
            return {std::make_unique<LogFile>(fd, hostPath, true), {}};
        }
        if (errno != EEXIST) return openingFailure(hostPath, errno);
        if (::stat(path, &looked) != 0) return openingFailure(hostPath, errno);
        // Another node's door made it first: it is taken as found.
    }
    if (const char* refused = logRefusal(looked)) return {nullptr, hostPath + ": " + refused};
    bool readable = false;
    const int fd = openFound(hostPath, looked, readable);
    if (fd < 0) return openingFailure(hostPath, errno);
    // The path may have been pointed elsewhere between the look and the open.
    if (!sameFile(looked, fd)) {
        ::close(fd);
        return {nullptr, hostPath + ": replaced while it was being opened"};
    }
    return {std::make_unique<LogFile>(fd, hostPath, readable), {}};
}
