#include "host/config_location.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <cstring>

#include "host/dos_path.h"
#include "records/environment.h"
#include "records/program_constants.h"

ConfigLocation locateConfigFile(const Environment& env) {
    const std::optional<std::string> setting = env.variable("ZANDROFT_CFG");
    return locateConfigFile(setting ? setting->c_str() : nullptr);
}

ConfigLocation locateConfigFile(const char* setting) {
    ConfigLocation location;
    if (setting != nullptr && *setting != '\0') {
        location.hostPath = setting;
        location.fromSetting = true;
        // Any entry counts as there, as in a directory search; one that is no file fails to open
        // and is reported with its reason.
        struct stat info {};
        location.found = ::stat(setting, &info) == 0;
        if (!location.found) location.missingReason = std::strerror(errno);
        return location;
    }
    location.found = !findMatchingEntries(configFileName).empty();
    location.hostPath = resolveDosPath(configFileName);
    if (!location.found) location.missingReason = "no file of that name in the current directory";
    return location;
}
