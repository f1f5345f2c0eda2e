#pragma once
#include <string>

// Each set by exactly one start-up check; reportFatal picks its message by them.
struct StartupFlags {
    bool configMissing = false;
    bool configBadFormat = false;
    bool dropFileMissing = false;
    bool fossilFailed = false;
    // What the check that set a flag found, in words for the sysop's log: the path looked for,
    // the line and value, the port.
    std::string detail;
};
