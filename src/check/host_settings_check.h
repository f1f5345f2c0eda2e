#pragma once

struct Door;
class Report;

// ZANDROFT_LINE and ZANDROFT_TELNET as the door will use them; WCPORTID, WCIRQID and COMBASE as
// the door reads them (or that it does not, with ZANDROFT_LINE set), the port or line a remote
// caller would be served on, the device each COMn stands for (looked at with stat alone: opening
// a tty can raise DTR), the drive mappings and the log.
void checkHostSettings(Door& door, bool callerKnown, Report& report);
