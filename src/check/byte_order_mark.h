#pragma once
#include <string>
#include <string_view>

// True when the regular file at the path begins with the three bytes of a UTF-8 byte-order
// mark, as a Windows editor saves it. A FIFO is never looked at: its bytes are the door's.
bool startsWithByteOrderMark(const std::string& hostPath);

constexpr std::string_view byteOrderMarkText =
    "the file begins with a UTF-8 byte-order mark (the bytes EF BB BF a Windows editor writes); the "
    "door skips it";
