#pragma once
#include <optional>

#include "comm/named_line.h"

struct Door;
class Report;

// ZANDROFT_LINE as the door reads it.
struct LineSetting {
    bool set = false;               // the door takes the caller's line from it, not from a port number
    std::optional<NamedLine> line;  // empty when it is set but names no line
};

// The ZANDROFT_LINE and ZANDROFT_TELNET rows, as the door will use them, with a problem for a
// line setting that names no line.
LineSetting showLineSettings(const Door& door, bool callerKnown, Report& report);

// The caller's line where ZANDROFT_LINE or DOOR32.SYS decides it rather than a port number, by
// the door's own choice of line, and which wins where they disagree. The check runs outside the
// host, so it says what the door will do: it connects to nothing, and looks at a handed
// descriptor only to say whether it is open in its own process.
void checkCallerLine(const Door& door, const LineSetting& setting, Report& report);
