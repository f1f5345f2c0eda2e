/*
 * Turns the mode bits of a stat result into words, adding the size for a regular file, and tells a
 * caller whether a path is a FIFO.
 */
#include "check/file_kind.h"

#include "check/report.h"

std::string kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return "regular file";
    if (S_ISFIFO(info.st_mode)) return "FIFO";
    if (S_ISDIR(info.st_mode)) return "folder";
    if (S_ISCHR(info.st_mode)) return "character device";
    if (S_ISBLK(info.st_mode)) return "block device";
    if (S_ISSOCK(info.st_mode)) return "socket";
    return "special file";
}

std::string kindAndSizeOf(const struct stat& info) {
    std::string kind = kindOf(info);
    // Only a regular file's st_size is sure to be its length in bytes.
    if (S_ISREG(info.st_mode)) kind += ", " + counted(static_cast<unsigned long long>(info.st_size), "byte");
    return kind;
}

bool showKind(const std::string& hostPath, Report& report) {
    // stat follows symbolic links and opens nothing, so the target is described and a FIFO keeps
    // its bytes.
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) return false;  // the reader names the failure
    report.field("kind", kindAndSizeOf(info));
    return S_ISFIFO(info.st_mode);
}
