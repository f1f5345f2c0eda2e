#pragma once
#include <string>

struct Door;

// The drop file of this node: "DOOR.SYS" when one is here, else "CALLINFO.BBS" when that is,
// else empty.
std::string chooseDropFile();

// Reads "DOOR.SYS" or "CALLINFO.BBS" (a bare name in the current directory) into the
// caller's record and the colour fields of the terminal state. Throws DoorError.
void readDropFile(Door& door, const std::string& dropFileName);
