#pragma once
#include <cstdint>
#include <string>

// A local session is the sysop at the console: no port is opened.
enum class Connection { remote, local };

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
};
