/*
 * Tells from one stat call, which follows symbolic links, why a path cannot serve as a device.
 */
#include "check/device_problem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::string deviceProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string("does not exist: ") + std::strerror(errno);
    if (!S_ISCHR(info.st_mode)) return "is not a character device";
    return {};
}
