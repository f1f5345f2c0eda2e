#pragma once

struct Door;
class Report;

// Which drop file the door reads and why, its layout and line ends, and what the door's reader
// makes of it, into door.caller. False when there is none the door could read.
bool checkDropFile(Door& door, Report& report);
