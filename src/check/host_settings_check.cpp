#include "check/host_settings_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "check/log_check.h"
#include "check/report.h"
#include "comm/port_device.h"
#include "host/dos_path.h"
#include "records/door.h"
#include "records/door_error.h"
#include "session/idle_limit.h"
#include "session/port_setup.h"

extern char** environ;

namespace {

constexpr int comPorts = 4;

std::string settingText(const std::string& value) { return value.empty() ? "(unset)" : value; }

// What stands at a device path; empty when it is a character device, as a port must be.
std::string deviceProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string("does not exist: ") + std::strerror(errno);
    if (!S_ISCHR(info.st_mode)) return "is not a character device";
    return {};
}

std::string deviceText(const PortDevice& device, const std::string& setting = {}) {
    if (device.stdio) return "stdio" + setting + ": the caller on the door's standard input and output";
    const std::string problem = deviceProblem(device.path);
    return device.path + setting + (problem.empty() ? ", a character device" : " " + problem);
}

void showComPorts(Report& report) {
    const KitEnvironment env = processEnvironment();
    for (int n = 1; n <= comPorts; ++n) {
        const std::string variable = "ZANDROFT_COM" + std::to_string(n);
        const char* setting = std::getenv(variable.c_str());
        const bool set = setting != nullptr && *setting != '\0';
        const PortDevice device = portDevice(static_cast<std::int16_t>(n), env);
        report.field("COM" + std::to_string(n), deviceText(device, set ? " (" + variable + ")" : " (" + variable + " unset)"));
    }
}

// The port a remote caller would be served on, looked at as the kit would look it up.
void checkSessionPort(std::int16_t port, Report& report) {
    if (port == 0) {
        report.finding(FindingKind::problem, "remote caller with no port",
                       "the drop file names a remote caller, but WCPORTID is unset or 0 and COMBASE names no "
                       "port: the door would serve the caller nothing");
        return;
    }
    try {
        const PortDevice device = portDevice(port, processEnvironment());
        report.field("caller's port", device.name + ": " + deviceText(device));
        if (device.stdio) return;
        if (const std::string problem = deviceProblem(device.path); !problem.empty())
            report.finding(FindingKind::problem, "port device missing", device.name + ": " + device.path + " " + problem);
    } catch (const PortOpenFailed& failure) {
        report.finding(FindingKind::problem, "port device missing", failure.message);
    }
}

// Every drive with a ZANDROFT_DRIVE_X setting, and those the lists name.
void showDrives(const Door& door, Report& report) {
    std::set<char> letters;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view assignment = *e;
        constexpr std::string_view prefix = "ZANDROFT_DRIVE_";
        if (assignment.starts_with(prefix) && assignment.size() > prefix.size() + 1 && assignment[prefix.size() + 1] == '=')
            letters.insert(assignment[prefix.size()]);
    }
    auto driveOf = [&letters](std::string_view path) {
        if (path.size() >= 2 && path[1] == ':') letters.insert(static_cast<char>(path[0] >= 'a' && path[0] <= 'z' ? path[0] - 32 : path[0]));
    };
    driveOf(door.config.listPath);
    for (int n = 1; n <= door.config.listCount; ++n) driveOf(door.config.listPath + door.config.lists[static_cast<std::size_t>(n)].listFile);
    if (letters.empty()) {
        report.field("drives", "none named");
        return;
    }
    for (char letter : letters) {
        const std::string variable = std::string("ZANDROFT_DRIVE_") + letter;
        const char* setting = std::getenv(variable.c_str());
        const bool set = setting != nullptr && *setting != '\0';
        report.field(std::string("drive ") + letter + ":", driveDirectory(letter) + (set ? " (" + variable + ")" : " (" + variable + " unset)"));
    }
}

// The idle limit as the door reads it.
void showIdleLimit(Report& report) {
    const IdleSetting setting = readIdleSetting();
    if (setting.text.empty()) {
        report.field("idle limit", "none (ZANDROFT_IDLE_MINUTES unset)");
    } else if (!setting.problem.empty() || setting.limit.count() == 0) {
        report.field("idle limit", "none (ZANDROFT_IDLE_MINUTES=" + setting.text + ")");
        if (!setting.problem.empty())
            report.finding(FindingKind::problem, "idle limit unreadable",
                           setting.problem + "; the door waits for a silent caller as long as the line holds");
    } else {
        report.field("idle limit", idleLimitText(setting.limit) + " (ZANDROFT_IDLE_MINUTES): a caller who sends "
                                   "no key for that long is sent back to the BBS");
    }
}

}  // namespace

void checkHostSettings(Door& door, bool callerKnown, Report& report) {
    report.heading("Host settings");
    PortSettings settings = readPortSettings();
    report.field("WCPORTID", settingText(settings.portId));
    report.field("WCIRQID", settingText(settings.irqId));
    report.field("COMBASE", settingText(settings.comBase));
    bool numbersRead = true;
    try {
        convertPortSettings(settings);
        report.field("port number", std::to_string(settings.commPort) + ", IRQ " + std::to_string(settings.commIrq));
    } catch (const DoorError& error) {
        numbersRead = false;
        report.finding(FindingKind::problem, "port setting unreadable",
                       describeError(error) + "; the door reports it and ends");
    }
    showComPorts(report);
    if (callerKnown && numbersRead) {
        if (door.caller.connectionType == Connection::local) {
            report.field("caller's port", "none: a local caller");
        } else {
            checkSessionPort(settings.commPort, report);
        }
    }
    showDrives(door, report);
    checkLog(report);
    showIdleLimit(report);
}
