#pragma once
#include <string>

class Environment;

// Where the configuration file is, and whether it is there.
struct ConfigLocation {
    std::string hostPath;     // the file to open, or the path looked for when it is missing
    bool fromSetting = false;  // named by ZANDROFT_CFG
    bool found = false;
    std::string missingReason;  // why it is missing, for the log
};

// ZANDROFT_CFG, when set and not empty, is the host path of the configuration file, absolute
// or relative to the current directory, used as written: one configuration for every node, kept
// outside a node directory that the host empties. Otherwise ZANDROFT.CFG in the current
// directory, its name matched without regard to case as DOS did.
ConfigLocation locateConfigFile(const Environment& env);
// The same with the setting given; null or empty stands for an unset ZANDROFT_CFG.
ConfigLocation locateConfigFile(const char* setting);
