#pragma once
#include <string>
#include <string_view>

struct Door;

// One key, not echoed. A non-empty allowedKeys upper-cases a to z and waits for one of them.
// Both throw CallerIdle when the caller sends no key for the door's idle limit.
std::string readKey(Door& door, std::string_view allowedKeys);
// An edited line, echoed on both sides, ended by CR (not part of the result). It holds at most
// 4,096 characters: keys beyond are dropped unechoed, backspace and CR work as ever.
std::string readLine(Door& door);
