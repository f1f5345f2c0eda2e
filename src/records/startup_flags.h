#pragma once

// Each set by exactly one start-up check; reportFatal picks its message by them.
struct StartupFlags {
    bool configMissing = false;
    bool configBadFormat = false;
    bool dropFileMissing = false;
    bool fossilFailed = false;
};
