#include "host/file_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/same_file.h"
#include "host/signals.h"
#include "records/door_error.h"
#include "records/input_watch.h"

namespace {

// ENOENT means a missing file when the directory exists, a missing path when it does not.
std::int16_t missingCode(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return errorCode::fileNotFound;
    const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    if (::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return errorCode::fileNotFound;
    return errorCode::pathNotFound;
}

std::int16_t openErrorCode(int error, const std::string& path) {
    switch (error) {
        case ENOENT: return missingCode(path);
        case ENOTDIR: return errorCode::pathNotFound;
        case EACCES:
        case EPERM: return errorCode::permissionDenied;
        case EMFILE:
        case ENFILE: return errorCode::tooManyFiles;
        case ENAMETOOLONG: return errorCode::badFileName;
        default: return errorCode::pathFileAccessError;
    }
}

DoorError failure(std::int16_t code, const std::string& path, const char* reason) {
    return DoorError{code, path + ": " + reason};
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file or a FIFO";
}

}  // namespace

// What one read's waits have learnt: a wake that no way out followed is not watched again, so
// that it cannot spin the wait.
struct FileReader::WaitState {
    bool watchSignals = true;
    bool watchLine = true;
};

FileReader::FileReader(const std::string& hostPath, InputWatch* watch) : watch_(watch), path_(hostPath) {
    // Looked at before it is opened: an open of a serial device raises DTR, and its close may
    // drop it under the caller of another node.
    struct stat looked {};
    if (::stat(hostPath.c_str(), &looked) != 0) {
        const int error = errno;  // the code's own look at the path may change errno
        throw failure(openErrorCode(error, hostPath), hostPath, std::strerror(error));
    }
    if (!S_ISREG(looked.st_mode) && !S_ISFIFO(looked.st_mode))
        throw failure(errorCode::pathFileAccessError, hostPath, kindOf(looked.st_mode));
    // O_NONBLOCK: an open never waits, neither for a FIFO's writer nor for a device's carrier;
    // O_NOCTTY: a tty named by mistake never becomes the door's controlling terminal.
    int fd;
    while ((fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR)
        lookUpNow();
    if (fd < 0) {
        const int error = errno;
        throw failure(openErrorCode(error, hostPath), hostPath, std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw failure(errorCode::pathFileAccessError, hostPath, std::strerror(error));
    }
    // The path may have been pointed elsewhere between the look and the open.
    if (!sameFile(info, looked)) {
        ::close(fd);
        throw failure(errorCode::pathFileAccessError, hostPath, "replaced while it was being opened");
    }
    fd_ = fd;
    if (S_ISREG(info.st_mode)) {
        // A regular file reads as it would without the flag. A FIFO keeps it: its reads must not
        // block, since only a read tells a FIFO that never had a writer (poll waits on for it).
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (info.st_size >= 0) regularSize_ = static_cast<std::size_t>(info.st_size);
    }
}

FileReader::~FileReader() { close(); }

void FileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileReader::lookUpNow() {
    if (watch_ != nullptr) watch_->lookUpNow();
}

std::size_t FileReader::read(char* buffer, std::size_t capacity) {
    WaitState state;
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, capacity);
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno == EINTR) {
            lookUpNow();
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitForBytes(state);  // a FIFO whose writer has sent nothing yet
        } else {
            throw failure(errorCode::deviceIoError, path_, std::strerror(errno));  // names the file
        }
    }
}

// Blocks until the FIFO has bytes or has lost its writer, a signal arrives, the caller's line
// hangs up or the watch's period has passed; the watch then looks up and may end the read.
void FileReader::waitForBytes(WaitState& state) {
    if (watch_ != nullptr) watch_->waitingForInput();
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {fd_, POLLIN, 0};
    const int wake = watch_ != nullptr && state.watchSignals ? signals::wakeHandle() : -1;
    const nfds_t wakeIndex = count;
    if (wake >= 0) fds[count++] = {wake, POLLIN, 0};
    const int line = watch_ != nullptr && state.watchLine ? watch_->hangUpHandle() : -1;
    const nfds_t lineIndex = count;
    // No events asked for: the line answers only with its hang-up, never with a caller's key.
    if (line >= 0) fds[count++] = {line, 0, 0};
    const int ready = ::poll(fds, count, watch_ != nullptr ? watch_->waitLimitMs() : -1);
    if (ready < 0 && errno != EINTR) throw failure(errorCode::deviceIoError, path_, std::strerror(errno));
    if (ready > 0 && fds[0].revents != 0) return;  // bytes, or the writer's end: read again
    if (ready > 0 && wake >= 0 && fds[wakeIndex].revents != 0) state.watchSignals = false;
    if (ready > 0 && line >= 0 && fds[lineIndex].revents != 0) state.watchLine = false;
    lookUpNow();
}
