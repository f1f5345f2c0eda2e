#pragma once
#include <string_view>

// The note on a file that begins with a UTF-8 byte-order mark, as a Windows editor saves it.
constexpr std::string_view byteOrderMarkText =
    "the file begins with a UTF-8 byte-order mark (the bytes EF BB BF a Windows editor writes); the "
    "door skips it";
