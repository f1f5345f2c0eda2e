/*
 * Reports which line the door will reach the caller on and how ZANDROFT_LINE, ZANDROFT_TELNET and
 * the drop file bear on it. showLineSettings comes first: it parses the setting into a
 * LineSetting, which checkCallerLine then takes to find the line in force. Both turn a
 * PortOpenFailed into a row and a finding, so an unusable setting does not end the check. Where a
 * named line is chosen, the drop file is compared with it last.
 */
#include "check/caller_line_check.h"

#include <string>

#include "check/device_problem.h"
#include "check/report.h"
#include "comm/port_device.h"
#include "comm/telnet_setting.h"
#include "host/handed_descriptor.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/environment.h"
#include "session/drop_file.h"
#include "session/line_choice.h"

namespace {

// One label for every row checkCallerLine writes; each path through it writes at most one.
constexpr const char* lineLabel = "caller's line";

// A descriptor as the check's own process has it. The host hands the door descriptors that the
// check, started by the sysop, does not get: only an open one tells anything.
std::string descriptorHere(int fd, bool socketOnly) {
    const HandedDescriptor handed = lookAtDescriptor(fd);
    if (handed.kind == HandedDescriptor::Kind::notOpen)
        return "not open in the check's own process (the host hands it to the door alone)";
    std::string text = "open in the check's own process too: " + descriptorInWords(handed);
    if (socketOnly && handed.kind == HandedDescriptor::Kind::terminal) text += ", not a socket";
    return text;
}

// Builds the ZANDROFT_LINE row. Every kind returns from inside the switch except a device, whose
// path has to be looked at first.
std::string lineText(const NamedLine& line, const Door& door, bool callerKnown) {
    switch (line.kind) {
        case NamedLine::Kind::stdio: return line.text + ": the caller on the door's standard input and output";
        case NamedLine::Kind::descriptor:
            return line.text + ": descriptor " + std::to_string(line.fd) + ", which the host leaves open for the door; " +
                   descriptorHere(line.fd, false);
        case NamedLine::Kind::door32Handle: {
            std::string text = line.text + ": the descriptor DOOR32.SYS line 2 names";
            if (callerKnown && door.dropFileName == door32FileName) {
                const std::int32_t handle = door.caller.commHandle;
                text += handle < 0 ? ", none (line 2 is " + std::to_string(handle) + ")" : ", " + std::to_string(handle);
            }
            return text;
        }
        case NamedLine::Kind::tcp:
            return line.text + ": the door connects to TCP port " + line.service + " of " + line.address +
                   " as the session starts (not tried here)";
        case NamedLine::Kind::unixSocket:
            return line.text + ": the door connects to the Unix socket " + line.address +
                   " as the session starts (not tried here)";
        case NamedLine::Kind::device: break;
    }
    // An empty answer means a usable character device. Any other answer is joined straight after
    // "at that path", so it has to read on from those words.
    const std::string problem = deviceProblem(line.address);
    return line.text + ": the serial line or terminal at that path" + (problem.empty() ? ", a character device" : " " + problem);
}

void showTelnet(const Environment& env, Report& report) {
    const std::string value = env.text("ZANDROFT_TELNET");
    // telnetAsked decides first, so the row agrees with the door's own reading of the value. What
    // is left is off, either because the value is empty or because it is some other word, and only
    // the second earns a note.
    if (telnetAsked(kitEnvironment(env))) {
        report.field("ZANDROFT_TELNET", "on (ZANDROFT_TELNET=" + value + "): the door speaks telnet on the line "
                                        "itself: it doubles each 255 byte it sends, pads a lone CR with NUL, takes "
                                        "the caller's telnet commands out of the keys and answers option requests");
        return;
    }
    // A variable set to an empty text also lands here and is shown as unset, without a note.
    if (value.empty()) {
        report.field("ZANDROFT_TELNET", "off (ZANDROFT_TELNET unset): the host speaks telnet where the caller uses "
                                        "it, and every byte passes as it is");
        return;
    }
    report.field("ZANDROFT_TELNET", "off (ZANDROFT_TELNET=" + value + ", not yes): every byte passes as it is");
    report.finding(FindingKind::note, "telnet setting not yes",
                   "ZANDROFT_TELNET=" + value + " is not yes, so the door speaks no telnet and passes every byte "
                   "as it is; only yes, in any letter case, turns it on");
}

// Where the drop file and the setting disagree, the setting wins: said, since a sysop may have
// meant the file.
void reportDisagreement(const Door& door, const NamedLine& line, Report& report) {
    const CallerSession& caller = door.caller;
    const bool door32 = door.dropFileName == door32FileName;
    const std::string named = namedLineInWords(line);
    // A local caller has no handle worth comparing, so this one note is enough and the descriptor
    // test below is skipped.
    if (caller.connectionType == Connection::local) {
        report.finding(FindingKind::note, "line setting wins",
                       (door32 ? std::string("DOOR32.SYS comm type 0 says") : door.dropFileName + " says") +
                           " a local caller, but " + named + " is set: the setting wins, and the caller is remote "
                           "on that line");
        return;
    }
    const bool handleUsed = line.kind == NamedLine::Kind::door32Handle ||
                            (line.kind == NamedLine::Kind::descriptor && line.fd == caller.commHandle);
    // A negative handle names no descriptor, so nothing is passed over and nothing is said.
    if (door32 && caller.commType == commTypeTelnet && caller.commHandle >= 0 && !handleUsed)
        report.finding(FindingKind::note, "DOOR32.SYS handle not used",
                       "DOOR32.SYS line 2 names descriptor " + std::to_string(caller.commHandle) + ", but " + named +
                           " is set: the setting wins, and descriptor " + std::to_string(caller.commHandle) +
                           " is not used");
}

}  // namespace

LineSetting showLineSettings(const Door& door, bool callerKnown, Report& report) {
    const Environment& env = door.host.env;
    LineSetting setting;
    // Taken before the parse, which may throw. Set with an empty line is then how checkCallerLine
    // recognises a setting that could not be read.
    setting.set = env.isSet("ZANDROFT_LINE");
    try {
        setting.line = namedLine(kitEnvironment(env));
    } catch (const PortOpenFailed& failure) {
        // The exception is caught here so that the telnet row below is still written and the
        // caller gets a LineSetting back.
        report.field("ZANDROFT_LINE", env.text("ZANDROFT_LINE") + ": names no line");
        report.finding(FindingKind::problem, "line setting unreadable",
                       failure.message + "; the door ends as for a port that would not open");
    }
    // After a failed parse neither branch runs, as the row has already been written in the
    // handler.
    if (!setting.set) {
        report.field("ZANDROFT_LINE", "(unset): the drop file and the port settings below name the caller's line");
    } else if (setting.line) {
        const NamedLine& line = *setting.line;
        report.field("ZANDROFT_LINE", lineText(line, door, callerKnown));
        if (line.kind == NamedLine::Kind::device) {
            // The row above already carries the problem in words; the finding makes it count as a
            // problem too. Other kinds are not tested here.
            if (const std::string problem = deviceProblem(line.address); !problem.empty())
                report.finding(FindingKind::problem, "line device missing",
                               namedLineInWords(line) + ": " + line.address + " " + problem);
        }
    }
    showTelnet(env, report);
    return setting;
}

void checkCallerLine(const Door& door, const LineSetting& setting, Report& report) {
    const CallerSession& caller = door.caller;
    // A row only: showLineSettings has already raised the finding for this, and a second would
    // report one mistake twice.
    if (setting.set && !setting.line) {
        report.field(lineLabel, "none the door can reach: ZANDROFT_LINE names no line");
        return;
    }
    // The door takes the socket it finds on line 2's descriptor, which the host hands the door
    // alone: the one choice the check cannot make for it.
    if (!setting.set && door.dropFileName == door32FileName && caller.commType == commTypeTelnet && caller.commHandle >= 0) {
        // Returns before chooseLine, since the answer depends on a descriptor the check may not
        // hold. The row therefore states the condition, then adds what this process sees at the
        // same number.
        report.field(lineLabel, "descriptor " + std::to_string(caller.commHandle) +
                                    ", as DOOR32.SYS line 2 names it, if the host leaves an open socket there; "
                                    "anything else there fails the port set-up; " +
                                    descriptorHere(caller.commHandle, true));
        return;
    }
    LineChoice choice;
    try {
        // The door's own chooser is asked, so the report cannot drift from what a session does. It
        // throws where no line can be had.
        choice = chooseLine(door.host.env, door.dropFileName, caller);
    } catch (const PortOpenFailed& failure) {
        report.field(lineLabel, "none the door can reach");
        // With a setting that parsed, the failure is put down to the missing DOOR32.SYS handle;
        // without one, to the drop file and ports giving no line.
        report.finding(FindingKind::problem, setting.set ? "no DOOR32.SYS handle" : "no line for the caller",
                       failure.message + "; the door ends as for a port that would not open");
        return;
    }
    // Any other way is left without a row here. Past this point choice.named is taken to hold a
    // line, as the next statement dereferences it.
    if (choice.way != LineChoice::Way::namedLine) return;
    const NamedLine& line = *choice.named;
    if (line.kind == NamedLine::Kind::door32Handle) {
        // The descriptor is described without the socket remark, because a line named by setting
        // may be a terminal as well.
        report.field(lineLabel, "remote on " + chosenLineInWords(choice) + "; " + descriptorHere(choice.handedLine, false));
    } else {
        report.field(lineLabel, "remote on " + chosenLineInWords(choice) + ", whatever the drop file says");
    }
    reportDisagreement(door, line, report);
}
