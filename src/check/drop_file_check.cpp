/*
 * Finds the drop file the door would read, lets the door's own reader fill door.caller from it,
 * and reports the result. checkDropFile goes over a regular file twice: countLines takes its
 * length, line ends and first lines, then readDropFile takes the fields. A FIFO gets only the
 * second pass, so whatever rests on counted lines is left out for it. The show and report helpers
 * depend on door.dropFileName and door.caller, and so run after the read.
 */
#include "check/drop_file_check.h"

#include <cstdint>
#include <string>
#include <vector>

#include "check/byte_order_mark.h"
#include "check/file_kind.h"
#include "check/host_path_text.h"
#include "check/line_ends_text.h"
#include "check/report.h"
#include "check/shown_text.h"
#include "host/dos_path.h"
#include "records/clock.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "session/drop_file.h"
#include "session/ways_out.h"
#include "terminal/paging.h"
#include "text/number_parse.h"
#include "text/text_file.h"

namespace {

// How many lines countLines keeps as text. Lines past it are still counted.
constexpr int linesRead = 36;

// Puts chooseDropFile's choice into words without making it again. The directory is looked at once
// more only for DOOR.SYS, to mention a CALLINFO.BBS that was passed over.
std::string whyChosen(const std::string& name) {
    if (name == "DOOR.SYS")
        return countMatchingFiles("CALLINFO.BBS") != 0 ? "DOOR.SYS, read before the CALLINFO.BBS that is here too"
                                                        : "DOOR.SYS";
    if (name == "CALLINFO.BBS") return "CALLINFO.BBS, since there is no DOOR.SYS";
    return name + ", since there is neither DOOR.SYS nor CALLINFO.BBS";
}

std::string connectionText(const Door& door) {
    const CallerSession& caller = door.caller;
    // Tested before the type taken from the file, so the variable settles the answer even where
    // the file says local.
    if (door.host.env.isSet("ZANDROFT_LINE")) return "remote on the line ZANDROFT_LINE names, whatever the file says";
    switch (caller.connectionType) {
        case Connection::local: return "local: the sysop at the console, no port";
        case Connection::remote: return "remote: a caller on a serial line";
        // Leaves the switch for the return below it. With no default, a compiler can warn when an
        // enumerator is added and not handled here.
        case Connection::hostLine: break;
    }
    return "remote on the host's own line: the caller's line under Host settings tells which";
}

std::string commTypeText(std::int32_t commType) {
    const std::string number = std::to_string(commType);
    switch (commType) {
        case commTypeLocal: return number + ": local";
        case commTypeSerial: return number + ": serial";
        case commTypeTelnet: return number + ": telnet";
        default: return number + ": none the door knows (0 local, 1 serial, 2 telnet)";
    }
}

std::string emulationText(const std::string& inFile) {
    static const char* const names[] = {"ASCII", "ANSI", "Avatar", "RIP", "Max Graphics"};
    const double n = parseNumber(inFile);
    // The range is tested before the cast, and && stops at the first false part, so a number too
    // large for an int is not converted. 3 is named RIP; 5 and 1.5 fail the test and are shown
    // without a name.
    const bool named = n >= 0 && n < 5 && n == static_cast<int>(n);
    const std::string name = named ? std::string(" (") + names[static_cast<int>(n)] + ")" : std::string();
    return "emulation " + quoted(inFile, 20) + name + " in the file";
}

// What the counting pass leaves behind. For a FIFO it stays at its defaults, so a count of 0 alone
// does not tell an empty file from one that was not counted.
struct CountedLines {
    std::uint64_t count = 0;
    LineEndCounts ends;
    std::vector<std::string> read;  // the lines the door reads, as it reads them
    bool byteOrderMark = false;
};

// The file's lines counted with the door's line reader.
CountedLines countLines(const std::string& hostPath) {
    TextFile file(hostPath);
    // Switched on before the first line is read, so that the totals taken after the loop cover the
    // whole file.
    file.countLineEnds();
    CountedLines lines;
    std::string line;
    while (!file.atEnd()) {
        file.readTextLine(line);
        // Only the first linesRead lines are stored while the count runs on: a file of 50 lines
        // leaves 36 strings and a count of 50.
        if (lines.count < linesRead) lines.read.push_back(line);
        ++lines.count;
    }
    lines.ends = file.lineEnds();
    lines.byteOrderMark = file.startedWithByteOrderMark();
    return lines;
}

std::string orNone(const std::string& text) { return text.empty() ? std::string("(none)") : quoted(text); }

// The door's own value is added only where it differs from the text in the file, so an ordinary
// speed is shown once.
std::string speedText(const CallerSession& caller) {
    std::string connect = orNone(caller.baudRateInFile);
    if (caller.baudRateInFile != caller.baudRate) connect += " (a speed code the door shows as " + caller.baudRate + ")";
    return "connect " + connect + ", port " + orNone(caller.portSpeed);
}

std::string timeText(const Door& door) {
    const CallerSession& caller = door.caller;
    const std::string minutes = std::to_string(caller.minutesLeft) + " minutes left";
    if (!caller.authorizedUntilComputed)
        return minutes + "; the end is the stamp on line 34, " + quoted(caller.authorizedUntil);
    const std::string why = door.dropFileName != "CALLINFO.BBS" ? door.dropFileName + " gives no stamp" : std::string("line 34 is empty");
    return minutes + ", counted from the door's start (" + why + "): until " + caller.authorizedUntil;
}

std::string colourText(const Door& door) { return std::string("colour ") + (door.term.colourOn ? "on" : "off"); }

// Serves the layouts other than DOOR32.SYS. Empty names are spelled out, so that a row without a
// value is seen as the file's doing.
void showCaller(const Door& door, Report& report) {
    const CallerSession& caller = door.caller;
    report.field("caller", caller.fullName.empty() ? "(no name)" : quoted(caller.fullName, 40));
    report.field("first name", caller.firstName.empty() ? "(none)" : quoted(caller.firstName, 40));
    report.field("connection", connectionText(door));
    report.field("port name", caller.portName.empty() ? "(none)" : quoted(caller.portName));
    report.field("speed", speedText(caller));
    report.field("time", timeText(door));
    report.field("page length",
                 caller.pageLength == 0 ? std::string("0: no paging") : std::to_string(caller.pageLength) + " lines");
    report.field("colour", "graphics " + quoted(caller.graphicsModeInFile, 20) + " in the file: " + colourText(door));
}

// Every line of a DOOR32.SYS in its order, as the door takes it. Line 5, which the door does not
// read, comes from the counted lines; a FIFO's are not counted, so there it is left out.
void showDoor32Caller(const Door& door, const CountedLines& lines, Report& report) {
    const CallerSession& caller = door.caller;
    report.field("comm type", commTypeText(caller.commType));
    report.field("comm handle", std::to_string(caller.commHandle) + (caller.commHandle < 0 ? ": none" : ""));
    report.field("connection", connectionText(door));
    report.field("speed", orNone(caller.baudRateInFile) + ", for the status rows");
    report.field("host software", orNone(caller.bbsSoftware) + ", for the log");
    if (lines.read.size() >= 5) report.field("user record", orNone(lines.read[4]) + ": not used");
    report.field("caller", caller.fullName.empty() ? "(no name)" : quoted(caller.fullName, 40));
    report.field("first name", caller.firstName.empty() ? "(none)" : quoted(caller.firstName, 40));
    report.field("alias", orNone(caller.alias) + ", for the log");
    report.field("security", std::to_string(caller.securityLevel) + ", for the status rows");
    report.field("time", timeText(door));
    report.field("colour", emulationText(caller.graphicsModeInFile) + ": " + colourText(door));
    report.field("node number", orNone(caller.node) + ", for the log");
    report.field("page length", std::to_string(caller.pageLength) + " lines, as DOOR32.SYS gives none: the rows "
                                "above the status rows");
}

// The caller's time as the door will hold it: checked only at the line ends of a page.
void reportTime(const Door& door, Report& report) {
    const CallerSession& caller = door.caller;
    // Comes first because without paging neither the minutes nor the stamp is acted on; the
    // findings below would then tell of a send-off that does not happen.
    if (caller.pageLength == 0) {
        report.finding(FindingKind::note, "time never checked",
                       "the page length is 0, and the door checks the caller's time only at the line ends of a "
                       "page: this caller is never sent off for time");
        return;
    }
    // An end reckoned from the minutes has no stamp to compare with today, so only the minutes
    // matter: 0 or fewer is a problem, 1 is not.
    if (caller.authorizedUntilComputed) {
        if (caller.minutesLeft <= 0)
            report.finding(FindingKind::problem, "no time left",
                           std::to_string(caller.minutesLeft) + " minutes left: the caller finishes the first menu or "
                           "search and is sent off for time");
        return;
    }
    // Today is taken from the door's clock, and the same reading serves both the comparison and
    // the date shown in the note.
    const LocalTime now = door.host.clock.now();
    if (!stampIsOfToday(caller.authorizedUntil, now))
        report.finding(FindingKind::note, "time stamp of another day",
                       "line 34 " + quoted(caller.authorizedUntil) + " is not dated today (" + stampDateText(now) +
                           "): the door sends a caller off only on the stamp's own day, so never this one");
}

// What the door reads as 0 or as empty without a word: numbers that are none, lines the file lacks.
void reportLines(const Door& door, const CountedLines& lines, Report& report) {
    const DropFileLines layout = dropFileLines(door.dropFileName);
    if (lines.count > 0 && lines.count < static_cast<std::uint64_t>(layout.last))
        report.finding(FindingKind::note, "drop file of an unknown length",
                       door.dropFileName + " has " + counted(lines.count, "line") + ", fewer than the " +
                           std::to_string(layout.last) + " the door reads fields from: lines " +
                           std::to_string(lines.count + 1) + " to " + std::to_string(layout.last) +
                           " are read as empty, their numbers as 0");
    // Stops at the first number past the stored lines. This needs layout.numbers in rising order,
    // or lines that are there would go unchecked.
    for (int n : layout.numbers) {
        if (static_cast<std::size_t>(n) > lines.read.size()) break;
        const std::string& text = lines.read[static_cast<std::size_t>(n - 1)];
        // A line that is empty or holds only blanks and tabs gets no note; one such as "abc" does.
        if (text.find_first_not_of(" \t") != std::string::npos && !holdsNumber(text))
            report.finding(FindingKind::note, "not a number",
                           door.dropFileName + " line " + std::to_string(n) + " " + quoted(text, 30) +
                               ": the door reads it as 0");
    }
    if (door.caller.baudRateInFile != door.caller.baudRate)
        report.finding(FindingKind::note, "speed code",
                       "the connect speed " + quoted(door.caller.baudRateInFile) + " is a speed code: the door " +
                           "shows the caller's speed as " + door.caller.baudRate);
}

}  // namespace

bool checkDropFile(Door& door, Report& report) {
    report.heading("Drop file");
    // Stored before anything else, since the reader and the helpers go by this name.
    door.dropFileName = chooseDropFile();
    if (door.dropFileName.empty()) {
        // Only a note, because a host may write the file for each call. The result is still false:
        // no caller has been read.
        report.finding(FindingKind::note, "drop file missing",
                       "neither DOOR.SYS nor CALLINFO.BBS is in " + nodeDirectoryText() + ". A host that writes " +
                           "one at each call (and removes it after) leaves none between calls; started without " +
                           "one, the door says \"" +
                           std::string(startupFailureMessage(StartupFailure::dropFileMissing)) + "\" and ends");
        return false;
    }
    const std::string hostPath = resolveDosPath(door.dropFileName);
    report.field("file", whyChosen(door.dropFileName));
    report.field("host path", absoluteText(hostPath));
    // Has to be known before the path is opened: a counting pass over a FIFO would use up the
    // bytes that readDropFile needs.
    const bool fifo = showKind(hostPath, report);
    CountedLines lines;
    try {
        if (fifo) {
            // A FIFO gives its bytes once: they go to the door's reader, uncounted.
            report.field("layout", door.dropFileName + " layout; the lines of a FIFO are not counted");
        } else {
            // This pass has its own TextFile, closed when countLines returns; readDropFile is then
            // given the name, not the open file.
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
    if (lines.byteOrderMark)
        report.finding(FindingKind::note, "byte-order mark", std::string(byteOrderMarkText));
    // The count is 0 for a FIFO too, so the kind must be tested as well.
    if (!fifo && lines.count == 0)
        report.finding(FindingKind::note, "drop file empty",
                       door.dropFileName + " has no lines: the door reads every field as empty or 0");
    // DOOR32.SYS has fields the other layouts lack, such as the comm type and handle, and so gets
    // its own set of rows.
    if (door.dropFileName == door32FileName) {
        showDoor32Caller(door, lines, report);
    } else {
        showCaller(door, report);
    }
    if (!fifo) reportLines(door, lines, report);
    // Needs nothing from the counted lines, so it runs for a FIFO as well.
    reportTime(door, report);
    if (door.caller.fullName.empty())
        report.finding(FindingKind::problem, "no caller name",
                       "the caller's name line of " + door.dropFileName + " is empty: the door's welcome and " +
                           "its log name no one");
    // An empty name is reported but does not make the result false: door.caller has been filled
    // and can be used.
    return true;
}
