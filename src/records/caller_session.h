#pragma once
#include <cstdint>
#include <string>

// A local session is the sysop at the console: no port is opened. A host line is a caller the
// host hands over on a line of its own (a socket or a device), which no port number names.
enum class Connection { remote, local, hostLine };

// DOOR32.SYS line 1: how the host has the caller.
inline constexpr std::int32_t commTypeLocal = 0;
inline constexpr std::int32_t commTypeSerial = 1;
inline constexpr std::int32_t commTypeTelnet = 2;

struct CallerSession {
    std::string fullName;
    std::string firstName;
    std::string baudRate;            // a one-digit speed code translated to its speed
    std::string baudRateInFile;      // as written, for a report of what the file says
    std::int32_t securityLevel = 0;
    std::int32_t minutesLeft = 0;
    std::string graphicsMode;        // "COLOR" for the file's GR or RIP, else as written
    std::string graphicsModeInFile;  // as written, for a report of what the file says
    std::int32_t pageLength = 0;
    std::int16_t dataBits = 0;
    std::int16_t parity = 0;  // 2 even, 0 none
    Connection connectionType = Connection::remote;  // local only where the drop file says so
    std::string portName;
    std::string portSpeed;
    std::string authorizedUntil;
    // authorizedUntil was worked out from minutesLeft: an HH:MM with no day, so the time check
    // counts minutesLeft on the steady clock from the door's start instead.
    bool authorizedUntilComputed = false;
    // What a DOOR32.SYS says of the host and the line, for the log and the check.
    std::int32_t commType = 0;    // commTypeLocal, commTypeSerial or commTypeTelnet
    std::int32_t commHandle = 0;  // the host's descriptor for the caller, -1 for none
    std::string bbsSoftware;
    std::string alias;
    std::string node;
};
