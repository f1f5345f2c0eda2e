#pragma once
// Which line the caller is on, decided once from the sysop's ZANDROFT_LINE and the drop file.

#include <cstdint>
#include <optional>
#include <string>

#include "comm/named_line.h"

class Environment;
struct CallerSession;

struct LineChoice {
    enum class Way {
        local,         // the sysop at the console: no line
        portNumber,    // WCPORTID or COMBASE picks the port
        namedLine,     // ZANDROFT_LINE names it
        door32Socket,  // the socket DOOR32.SYS line 2 names, taken with no setting
    };
    Way way = Way::portNumber;
    std::optional<NamedLine> named{};  // namedLine
    // The descriptor the drop file hands over (DOOR32.SYS line 2), -1 for none: the line itself
    // for door32Socket, and what ZANDROFT_LINE=fd:door32 stands for.
    std::int32_t handedLine = -1;
};

// ZANDROFT_LINE, where set, stands whatever the drop file says. Unset, a DOOR32.SYS caller is
// local for comm type 0 and on the socket line 2 names for comm type 2; DOOR.SYS and
// CALLINFO.BBS callers are local or on a port number as their file says. Throws PortOpenFailed
// when no line can be taken: what was named, why not, and which setting helps.
LineChoice chooseLine(const Environment& env, const std::string& dropFileName, const CallerSession& caller);

// "the socket on descriptor 16 that DOOR32.SYS line 2 names", or the setting for a named line;
// empty for the other ways, which the port number describes.
std::string chosenLineInWords(const LineChoice& choice);

// "fd16", "stdio", "tcp", "unix" or "tty": the line in a word, where the status row has room for
// a port name; empty for the ways the port number describes.
std::string chosenLineShortName(const LineChoice& choice);
