#pragma once
#include <string>

// What stopped the start-up; reportFatal tells the sysop which.
enum class StartupFailure { none, configMissing, configBadFormat, dropFileMissing, fossilFailed };

// Set by the one start-up check that failed.
struct StartupState {
    StartupFailure failure = StartupFailure::none;
    // What that check found, in words for the sysop's log: the path looked for, the line and
    // value, the port.
    std::string detail;
};
