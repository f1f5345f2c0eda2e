#pragma once
#include <string>

struct LineEndCounts;

// "612 CR LF", "3 CR LF, 1 LF": the line ends a file was read with; mixed ones are a sign of a
// file put together from pieces.
std::string lineEndsText(const LineEndCounts& ends);
