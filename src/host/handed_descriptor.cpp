/*
 * Sorts a descriptor by the file type fstat reports, keeping errno when the look fails, and words
 * the result for messages.
 */
#include "host/handed_descriptor.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

HandedDescriptor lookAtDescriptor(int fd) {
    struct stat st {};
    // For -1 fstat is never called and errno would be stale, so EBADF is given directly.
    if (fd < 0 || ::fstat(fd, &st) != 0) return {HandedDescriptor::Kind::notOpen, fd < 0 ? EBADF : errno};
    if (S_ISSOCK(st.st_mode)) return {HandedDescriptor::Kind::socket};
    if (S_ISCHR(st.st_mode)) return {HandedDescriptor::Kind::terminal};
    return {HandedDescriptor::Kind::other};
}

std::string descriptorInWords(const HandedDescriptor& handed) {
    switch (handed.kind) {
        case HandedDescriptor::Kind::notOpen: return "not open (" + std::string(std::strerror(handed.error)) + ")";
        case HandedDescriptor::Kind::socket: return "a socket";
        case HandedDescriptor::Kind::terminal: return "a terminal";
        // Leaves for the return below, so that even a value outside the enumeration gets a string.
        case HandedDescriptor::Kind::other: break;
    }
    return "neither a socket nor a terminal";
}
