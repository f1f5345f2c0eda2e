#include "check/drop_file_check.h"

#include <string>

#include "check/file_kind.h"
#include "check/host_path_text.h"
#include "check/line_ends_text.h"
#include "check/report.h"
#include "check/shown_text.h"
#include "host/dos_path.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "session/drop_file.h"
#include "session/ways_out.h"
#include "text/text_file.h"

namespace {

constexpr int linesRead = 36;

std::string whyChosen(const std::string& name) {
    if (name == "DOOR.SYS")
        return countMatchingFiles("CALLINFO.BBS") != 0 ? "DOOR.SYS, read before the CALLINFO.BBS that is here too"
                                                        : "DOOR.SYS";
    if (name == "CALLINFO.BBS") return "CALLINFO.BBS, since there is no DOOR.SYS";
    return name + ", since there is neither DOOR.SYS nor CALLINFO.BBS";
}

std::string connectionText(const CallerSession& caller) {
    switch (caller.connectionType) {
        case Connection::local: return "local: the sysop at the console, no port";
        case Connection::remote: return "remote: a caller on a serial line";
        case Connection::hostLine: break;
    }
    return "remote on the host's own line: nothing here reaches it, so the door reports a failed port set-up";
}

// What only DOOR32.SYS says: the host, the caller's handle and the line.
void showDoor32(const CallerSession& caller, Report& report) {
    report.field("host", caller.bbsSoftware.empty() ? "(none)" : quoted(caller.bbsSoftware, 40));
    report.field("handle", caller.alias.empty() ? "(none)" : quoted(caller.alias, 40));
    report.field("node", caller.node.empty() ? "(none)" : quoted(caller.node));
    report.field("comm type", std::to_string(caller.commType) + ", handle " + std::to_string(caller.commHandle));
}

struct DropFileLines {
    std::uint64_t count = 0;
    LineEndCounts ends;
};

// The file's lines counted with the door's line reader.
DropFileLines countLines(const std::string& hostPath) {
    TextFile file(hostPath);
    file.countLineEnds();
    DropFileLines lines;
    std::string line;
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++lines.count;
    }
    lines.ends = file.lineEnds();
    return lines;
}

void showCaller(const Door& door, Report& report) {
    const CallerSession& caller = door.caller;
    report.field("caller", caller.fullName.empty() ? "(no name)" : quoted(caller.fullName, 40));
    report.field("first name", caller.firstName.empty() ? "(none)" : quoted(caller.firstName, 40));
    report.field("connection", connectionText(caller));
    if (door.dropFileName == door32FileName) showDoor32(caller, report);
    report.field("port name", caller.portName.empty() ? "(none)" : quoted(caller.portName));
    report.field("speed", "connect " + (caller.baudRate.empty() ? std::string("(none)") : quoted(caller.baudRate)) +
                              ", port " + (caller.portSpeed.empty() ? std::string("(none)") : quoted(caller.portSpeed)));
    // DOOR.SYS and DOOR32.SYS give no time of their own; CALLINFO.BBS may, on line 34.
    const std::string source = door.dropFileName != "CALLINFO.BBS"
                                   ? " (counted from now)"
                                   : " (line 34, or counted from now when it is empty)";
    report.field("time", std::to_string(caller.minutesLeft) + " minutes left: authorized until " +
                             quoted(caller.authorizedUntil) + source);
    report.field("page length",
                 caller.pageLength == 0 ? std::string("0: no paging") : std::to_string(caller.pageLength) + " lines");
    report.field("colour", "graphics " + quoted(caller.graphicsModeInFile, 20) + " in the file: colour " +
                               (door.term.colourOn ? "on" : "off"));
}

}  // namespace

bool checkDropFile(Door& door, Report& report) {
    report.heading("Drop file");
    door.dropFileName = chooseDropFile();
    if (door.dropFileName.empty()) {
        report.finding(FindingKind::problem, "drop file missing",
                       "neither DOOR.SYS nor CALLINFO.BBS is in the node directory; the door says \"" +
                           std::string(startupFailureMessage(StartupFailure::dropFileMissing)) + "\" and ends");
        return false;
    }
    const std::string hostPath = resolveDosPath(door.dropFileName);
    report.field("file", whyChosen(door.dropFileName));
    report.field("host path", absoluteText(hostPath));
    const bool fifo = showKind(hostPath, report);
    DropFileLines lines;
    try {
        if (fifo) {
            // A FIFO gives its bytes once: they go to the door's reader, uncounted.
            report.field("layout", door.dropFileName + " layout; the lines of a FIFO are not counted");
        } else {
            lines = countLines(hostPath);
            std::string layout = door.dropFileName + " layout, " + counted(lines.count, "line");
            if (lines.count > linesRead) layout += "; the first " + std::to_string(linesRead) + " are read";
            report.field("layout", layout);
            report.field("line ends", lineEndsText(lines.ends));
        }
        readDropFile(door, door.dropFileName);
    } catch (const DoorError& error) {
        report.finding(FindingKind::problem, "drop file unreadable",
                       describeError(error) + "; the door reports it and ends");
        return false;
    }
    if (fifo) report.finding(FindingKind::note, "drop file is a FIFO", std::string(fifoReadText));
    // An empty file names no caller, local or remote: nothing below it can be checked.
    if (!fifo && lines.count == 0) {
        report.finding(FindingKind::problem, "drop file empty",
                       door.dropFileName + " has no lines: the door reads no caller from it, no name and 0 " +
                           "minutes left, so the time is up at once");
        return false;
    }
    showCaller(door, report);
    if (door.caller.fullName.empty())
        report.finding(FindingKind::problem, "no caller name",
                       "the caller's name line of " + door.dropFileName + " is empty: the door's welcome and " +
                           "its log name no one");
    return true;
}
