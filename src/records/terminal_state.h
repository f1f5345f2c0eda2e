#pragma once
#include <cstdint>
#include <string>

struct TerminalState {
    std::int16_t commPort = 0;  // 0: a local session, nothing is sent to the caller
    bool colourOn = false;
    std::string ansiGreen;
    std::string ansiCyan;
    std::string ansiYellow;
    std::string ansiWhite;
    std::string currentColour;
    std::int16_t lineCount = 0;
    bool nonstop = false;
    bool stopRequested = false;
    bool timeExpired = false;

    // A remote session: what is shown goes to the caller as well.
    bool remote() const { return commPort != 0; }
};
