#pragma once
#include <string>
#include <string_view>
#include <vector>

struct Door;

inline constexpr std::string_view door32FileName = "DOOR32.SYS";

// The drop file of this node: "DOOR.SYS" when one is here, else "CALLINFO.BBS" when that is,
// else "DOOR32.SYS" when that is, else empty. A node that has one of the older two reads what
// it always read, whatever else a host writes beside it.
std::string chooseDropFile();

// Reads "DOOR.SYS", "CALLINFO.BBS" or "DOOR32.SYS" (a bare name in the current directory) into
// the caller's record and the colour fields of the terminal state. Throws DoorError.
void readDropFile(Door& door, const std::string& dropFileName);

// The lines of a drop file's layout that the door reads: those read as numbers, and the last
// line it reads a field from (a shorter file leaves the rest empty).
struct DropFileLines {
    std::vector<int> numbers;
    int last = 0;
};
DropFileLines dropFileLines(const std::string& dropFileName);
