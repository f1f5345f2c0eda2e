#include "host/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "records/door_error.h"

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

}  // namespace

FileReader::FileReader(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw DoorError{openErrorCode(error, hostPath), hostPath + ": " + std::strerror(error)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw DoorError{errorCode::pathFileAccessError, hostPath + ": " + std::strerror(error)};
    }
    path_ = hostPath;
    fd_ = fd;
    if (S_ISREG(info.st_mode) && info.st_size >= 0) regularSize_ = static_cast<std::size_t>(info.st_size);
}

FileReader::~FileReader() { close(); }

void FileReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::size_t FileReader::read(char* buffer, std::size_t capacity) {
    ssize_t count;
    do {
        count = ::read(fd_, buffer, capacity);
    } while (count < 0 && errno == EINTR);
    if (count < 0) throw DoorError{errorCode::deviceIoError, path_ + ": " + std::strerror(errno)};
    return static_cast<std::size_t>(count);
}
