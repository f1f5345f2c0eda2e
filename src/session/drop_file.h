#pragma once
#include <string>
#include <vector>

struct Door;

// The drop file of this node: "DOOR.SYS" when one is here, else "CALLINFO.BBS" when that is,
// else empty.
std::string chooseDropFile();

// Reads "DOOR.SYS" or "CALLINFO.BBS" (a bare name in the current directory) into the
// caller's record and the colour fields of the terminal state. Throws DoorError.
void readDropFile(Door& door, const std::string& dropFileName);

// The lines of a drop file's layout that the door reads: those read as numbers, and the last
// line it reads a field from (a shorter file leaves the rest empty).
struct DropFileLines {
    std::vector<int> numbers;
    int last = 0;
};
DropFileLines dropFileLines(const std::string& dropFileName);
