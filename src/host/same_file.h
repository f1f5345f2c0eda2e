#pragma once
#include <sys/stat.h>

// Two looks name one file when device and inode agree: names, links and descriptors differ.
inline bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the open descriptor is the file that a describes; false when it cannot be looked at.
inline bool sameFile(const struct stat& a, int fd) {
    struct stat b {};
    return ::fstat(fd, &b) == 0 && sameFile(a, b);
}
