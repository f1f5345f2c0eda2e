/*
 * Reports what the host's environment settles for the door: the caller's line or port, the drives,
 * the log and the idle limit. checkHostSettings first decides what places the caller:
 * ZANDROFT_LINE, a host line named by the drop file, or else the port settings. Only in the last
 * case are the port settings converted and the COM devices looked up. door.config must be filled
 * beforehand for the drives, and door.caller whenever callerKnown is true.
 */
#include "check/host_settings_check.h"

#include <set>
#include <string>
#include <vector>

#include "ascii/letter_case.h"
#include "check/caller_line_check.h"
#include "check/device_problem.h"
#include "check/log_check.h"
#include "check/report.h"
#include "check/setting_source.h"
#include "comm/port_device.h"
#include "host/dos_path.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/environment.h"
#include "session/idle_limit.h"
#include "session/port_setup.h"
#include "text/number_parse.h"

namespace {

constexpr int comPorts = 4;

std::string settingText(const std::string& value) { return value.empty() ? "(unset)" : value; }

// Standard input and output have no device path to look at, so they are answered first. Otherwise
// the problem's words follow the path, as in "/dev/ttyS0 is not a character device".
std::string deviceText(const PortDevice& device, const std::string& setting = {}) {
    if (device.stdio) return "stdio" + setting + ": the caller on the door's standard input and output";
    const std::string problem = deviceProblem(device.path);
    return device.path + setting + (problem.empty() ? ", a character device" : " " + problem);
}

// Gives rows only, no findings: a device missing on a port that serves no one is not a problem.
// checkSessionPort raises it for the port that counts.
void showComPorts(const Environment& env, Report& report) {
    const KitEnvironment kitEnv = kitEnvironment(env);
    for (int n = 1; n <= comPorts; ++n) {
        const std::string variable = comVariable(n);
        const PortDevice device = portDevice(static_cast<std::int16_t>(n), kitEnv);
        report.field("COM" + std::to_string(n), deviceText(device, settingSource(env, variable)));
    }
}

// Where the caller's line is not a port number's, the door reads none of the port settings: they
// are shown as given, so that a sysop sees they stand for nothing, and none is a problem.
void showUnusedPortSettings(const Environment& env, const std::string& why, Report& report) {
    std::string given;
    std::vector<std::string> names = {"WCPORTID", "WCIRQID", "COMBASE"};
    for (int n = 1; n <= comPorts; ++n) names.push_back(comVariable(n));
    for (const std::string& variable : names) {
        if (!env.isSet(variable)) continue;
        // The first variable found brings the lead-in and later ones a comma: WCPORTID=2 and
        // COMBASE=1 give "; set here: WCPORTID=2, COMBASE=1". With none set, the row ends after
        // its fixed words.
        given += (given.empty() ? "; set here: " : ", ") + variable + "=" + env.text(variable);
    }
    report.field("port settings", "not used: " + why + ", so the door reads none of WCPORTID, WCIRQID, COMBASE "
                                  "and ZANDROFT_COM1 to ZANDROFT_COM4" + given);
}

// The port a remote caller would be served on, looked at as the kit would look it up.
void checkSessionPort(const Environment& env, std::int16_t port, Report& report) {
    // Port 0 stands for no port at all, so there is no device to look up.
    if (port == 0) {
        report.finding(FindingKind::problem, "remote caller with no port",
                       "the drop file names a remote caller, but WCPORTID is unset or 0 and COMBASE names no "
                       "port: the door would serve the caller nothing");
        return;
    }
    // portDevice can throw PortOpenFailed instead of giving a device. Its message is reported
    // under the same title as a device that fails the look.
    try {
        const PortDevice device = portDevice(port, kitEnvironment(env));
        report.field("caller's port", device.name + ": " + deviceText(device));
        // Returns before the path is used, since the caller is then on standard input and output
        // and not on a device.
        if (device.stdio) return;
        if (const std::string problem = deviceProblem(device.path); !problem.empty())
            report.finding(FindingKind::problem, "port device missing", device.name + ": " + device.path + " " + problem);
    } catch (const PortOpenFailed& failure) {
        report.finding(FindingKind::problem, "port device missing", failure.message);
    }
}

// The door serves the caller on the port the host settings name; a drop file that names another
// COM port is not asked.
void reportPortOverride(const Door& door, const PortSettings& settings, Report& report) {
    const std::string& named = door.caller.portName;
    // Only COM1 to COM9 are compared; an empty name or COM10 is passed over. The length is tested
    // before named[3] is read, so the index is within the name. A commPort of 0 or less overrides
    // nothing.
    if (settings.commPort <= 0 || named.size() != 4 || !named.starts_with("COM") || named[3] < '1' || named[3] > '9')
        return;
    // The digit becomes a number by taking '0' away: COM2 gives 2, which with a commPort of 1
    // leads to the note.
    if (named[3] - '0' == settings.commPort) return;
    const std::string used = "COM" + std::to_string(settings.commPort);
    // A COMBASE above 0 is named as the setting that decided the port, and WCPORTID otherwise.
    const std::string setting = parseNumber(settings.comBase) > 0 ? "COMBASE=" + settings.comBase
                                                                  : "WCPORTID=" + settings.portId;
    report.finding(FindingKind::note, "port set by the host",
                   door.dropFileName + " names " + named + ", but " + setting + " puts the caller on " + used +
                       ": the door uses " + used);
}

// Every drive with a ZANDROFT_DRIVE_X setting, and those the lists name.
void showDrives(const Door& door, Report& report) {
    // A set keeps each letter once and in order, however many lists share a drive.
    std::set<char> letters;
    for (const std::string& name : door.host.env.names()) {
        constexpr std::string_view prefix = "ZANDROFT_DRIVE_";
        // The exact length lets through a single character after the prefix: ZANDROFT_DRIVE_C
        // gives C, while ZANDROFT_DRIVE_CD is skipped.
        if (name.starts_with(prefix) && name.size() == prefix.size() + 1) letters.insert(name[prefix.size()]);
    }
    auto driveOf = [&letters](std::string_view path) {
        // Upper case makes c: and C: one drive. A path without a colon in second place names no
        // drive.
        if (path.size() >= 2 && path[1] == ':') letters.insert(asciiUpper(path[0]));
    };
    // Looked at by itself too, so that its drive is shown even when there are no lists.
    driveOf(door.config.listPath);
    // Path and file name are joined before the look, so a drive in the file name counts only when
    // LISTPATH= is empty.
    for (int n = 1; n <= door.config.listCount; ++n) driveOf(door.config.listPath + door.config.lists[static_cast<std::size_t>(n)].listFile);
    if (letters.empty()) {
        report.field("drives", "none named");
        return;
    }
    for (char letter : letters) {
        report.field(std::string("drive ") + letter + ":",
                     driveDirectory(letter) + settingSource(door.host.env, driveVariable(letter)));
    }
}

// The idle limit as the door reads it.
void showIdleLimit(const Environment& env, Report& report) {
    const IdleSetting setting = readIdleSetting(env);
    if (setting.text.empty()) {
        report.field("idle limit", "none (ZANDROFT_IDLE_MINUTES unset)");
    } else if (!setting.problem.empty() || setting.limit.count() == 0) {
        report.field("idle limit", "none (ZANDROFT_IDLE_MINUTES=" + setting.text + ")");
        // Two cases share this row: a value that could not be read and a limit of 0. Only the
        // first is a finding; 0 simply means no limit.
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
    const LineSetting line = showLineSettings(door, callerKnown, report);
    // callerKnown is tested first, since without a drop file the connection type says nothing
    // about a caller.
    const bool hostLine = callerKnown && door.caller.connectionType == Connection::hostLine;
    // Tested ahead of the host's line, so ZANDROFT_LINE is given as the reason when both apply.
    if (line.set) {
        showUnusedPortSettings(door.host.env, "ZANDROFT_LINE names the caller's line", report);
    } else if (hostLine) {
        showUnusedPortSettings(door.host.env,
                               "DOOR32.SYS comm type " + std::to_string(door.caller.commType) +
                                   " puts the caller on a line of the host's own",
                               report);
    } else {
        PortSettings settings = readPortSettings(door.host.env);
        report.field("WCPORTID", settingText(settings.portId));
        report.field("WCIRQID", settingText(settings.irqId));
        report.field("COMBASE", settingText(settings.comBase));
        // Turns false when the conversion throws. commPort is then not a port to go by, and the
        // checks of the caller's port are skipped.
        bool numbersRead = true;
        try {
            convertPortSettings(settings);
            report.field("port number", std::to_string(settings.commPort) + ", IRQ " + std::to_string(settings.commIrq));
        } catch (const DoorError& error) {
            numbersRead = false;
            report.finding(FindingKind::problem, "port setting unreadable",
                           describeError(error) + "; the door reports it and ends");
        }
        // Shown even after a failed conversion, since these rows do not depend on the port number.
        showComPorts(door.host.env, report);
        // A local caller needs no port, and with no known caller there is no one to place on one.
        if (callerKnown && numbersRead && door.caller.connectionType == Connection::remote) {
            checkSessionPort(door.host.env, settings.commPort, report);
            reportPortOverride(door, settings, report);
        }
    }
    if (callerKnown) {
        if (line.set || hostLine) {
            checkCallerLine(door, line, report);
        } else if (door.caller.connectionType == Connection::local) {
            report.field("caller's port", "none: a local caller");
        }
    }
    // From here on nothing depends on the caller, so these rows appear with or without a drop
    // file.
    showDrives(door, report);
    checkLog(door.host.env, report);
    showIdleLimit(door.host.env, report);
}
