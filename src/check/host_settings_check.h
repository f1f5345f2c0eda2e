#pragma once

struct Door;
class Report;

// WCPORTID, WCIRQID and COMBASE as the door reads them, the port a remote caller would be served
// on, the device each COMn stands for (looked at with stat alone: opening a tty can raise DTR),
// the drive mappings and the log.
void checkHostSettings(Door& door, bool callerKnown, Report& report);
