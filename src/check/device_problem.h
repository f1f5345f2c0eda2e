#pragma once
#include <string>

// What stands at a device path, looked at with stat alone (opening a tty can raise DTR): empty
// when it is a character device, as a serial line or a terminal must be, else why not, in words
// that follow the path ("does not exist: ...", "is not a character device").
std::string deviceProblem(const std::string& path);
