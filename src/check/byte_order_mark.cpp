/*
 * Tells whether a regular file begins with the three bytes EF BB BF.
 */
#include "check/byte_order_mark.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

bool startsWithByteOrderMark(const std::string& hostPath) {
    struct stat info {};
    // Tested before the open, since fopen on a FIFO without a writer would block.
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (file == nullptr) return false;
    char head[3] = {};
    // A file shorter than three bytes fails the count and has no mark.
    const bool mark = std::fread(head, 1, sizeof head, file) == sizeof head && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0;
    std::fclose(file);
    return mark;
}
