/*
 * Puts the configuration file through the door's own reader and turns the outcome into report
 * fields and findings. checkConfiguration locates the file, reads it into door.config and
 * door.startup, shows the settings and then adds the findings; the helpers above it work on the
 * filled configuration. A missing file or a DoorError during the read ends it early with false.
 * What the reader passes over or takes as 0 is known only while it reads, so callbacks gather it
 * for later.
 */
#include "check/configuration_check.h"

#include <string>
#include <string_view>
#include <vector>

#include "check/byte_order_mark.h"
#include "check/file_kind.h"
#include "check/host_path_text.h"
#include "check/report.h"
#include "check/shown_text.h"
#include "host/config_location.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "search/menus.h"
#include "session/config_reader.h"
#include "session/ways_out.h"
#include "text/text_file.h"

namespace {

// A value outside 0 to 2 is shown as its bare number, so the report still tells what was read.
std::string flowControlText(std::int16_t flowControl) {
    switch (flowControl) {
        case 0: return "none";
        case 1: return "XON/XOFF";
        case 2: return "RTS/CTS";
        default: return std::to_string(flowControl);
    }
}

std::string entrySettings(const ListEntry& entry) {
    return "LISTFILE=" + shownText(entry.listFile, 40) + "  HEADERLINES=" + std::to_string(entry.headerLines) +
           "  STARTMARK=" + shownText(entry.startMark, 30) + "  AREACOLUMN=" + std::to_string(entry.areaColumn) +
           "  STATECOLUMN=" + std::to_string(entry.stateColumn);
}

// Tests the five settings that entrySettings prints. The name is not among them, so an entry with
// nothing but a name counts as empty.
bool isEmpty(const ListEntry& entry) {
    return entry.listFile.empty() && entry.headerLines == 0 && entry.startMark.empty() && entry.areaColumn == 0 &&
           entry.stateColumn == 0;
}

void showSettings(const Door& door, Report& report) {
    const DoorConfig& config = door.config;
    report.field("BBSNAME=", config.bbsName.empty() ? "(none)" : shownText(config.bbsName, 60));
    report.field("flow control", flowControlText(config.flowControl));
    report.field("FOSSIL=", config.useFossil ? "yes: the port keeps the speed the host left it at" : "no");
    report.field("LISTPATH=", config.listPath.empty() ? "(none: the node directory)" : shownText(config.listPath, 60));
    report.field("lists", std::to_string(config.listCount) + " (LISTNAME=)");
    // Slot 0 holds what was set before the first LISTNAME=. It gets a row only when something was
    // set there.
    if (!isEmpty(config.lists[0]))
        report.field("before LISTNAME=", entrySettings(config.lists[0]) + " (never offered)");
    // The bound is inclusive because the entries are numbered from 1: a listCount of 3 shows
    // lists[1] to lists[3].
    for (int n = 1; n <= config.listCount; ++n) {
        const ListEntry& entry = config.lists[static_cast<std::size_t>(n)];
        report.field("entry " + std::to_string(n),
                     (entry.listName.empty() ? std::string("(no name)") : quoted(entry.listName, 40)) + "  " +
                         entrySettings(entry));
    }
}

// The caller's screen is 80 columns wide: a longer menu line wraps onto the next.
constexpr std::size_t screenColumns = 80;

// Measures the whole line as menuLine or returnMenuLine builds it, not the name alone. A line of
// 80 passes; one of 81 gets a note.
void reportWideMenuLines(const DoorConfig& config, Report& report) {
    auto wide = [&report](const std::string& line, const std::string& what) {
        if (line.size() <= screenColumns) return;
        report.finding(FindingKind::note, "menu line wider than the screen",
                       what + " makes a list-menu line of " + std::to_string(line.size()) + " columns, which " +
                           "wraps on an 80-column screen");
    };
    for (int n = 1; n <= config.listCount; ++n) {
        const ListEntry& entry = config.lists[static_cast<std::size_t>(n)];
        // An entry that is not offered is passed over but keeps its number, so n matches the entry
        // numbers of showSettings.
        if (isOffered(entry)) wide(menuLine(n, entry.listName), "the LISTNAME= of entry " + std::to_string(n));
    }
    wide(returnMenuLine(config.bbsName), "BBSNAME=");
}

// Slot 0 is left out, and one offered entry is enough. With a listCount of 0 the loop does not run
// and the answer is false.
bool offersAList(const DoorConfig& config) {
    for (int n = 1; n <= config.listCount; ++n)
        if (isOffered(config.lists[static_cast<std::size_t>(n)])) return true;
    return false;
}

}  // namespace

bool checkConfiguration(Door& door, Report& report) {
    report.heading("Configuration");
    const ConfigLocation location = locateConfigFile(door.host.env);
    if (!location.found) {
        // When ZANDROFT_CFG named the file, the locator's own reason is given; otherwise the
        // directory searched is named, with a hint that the variable exists.
        const std::string reason = location.fromSetting
                                       ? location.missingReason
                                       : "no file of that name in " + nodeDirectoryText() +
                                             " (ZANDROFT_CFG, unset, can name one elsewhere)";
        report.finding(FindingKind::problem, "configuration missing",
                       (location.fromSetting ? "ZANDROFT_CFG=" : "") + absoluteText(location.hostPath) + ": " +
                           reason + "; the door says \"" +
                           std::string(startupFailureMessage(StartupFailure::configMissing)) + "\" and ends");
        return false;
    }
    const std::string& hostPath = location.hostPath;
    report.field("file", absoluteText(hostPath) + (location.fromSetting ? " (ZANDROFT_CFG)" : ""));
    // The kind is shown at once, but the note about a FIFO waits until the settings have been
    // shown.
    const bool fifo = showKind(hostPath, report);
    // Told while reading, reported below the settings they leave out.
    std::vector<std::string> ignoredLines;
    std::vector<std::string> notNumbers;
    bool byteOrderMark = false;
    try {
        TextFile file(hostPath);
        // A LISTPATH= in the wrong format does not arrive as an exception: it is left in
        // door.startup.failure, which is looked at near the end of this function.
        readConfiguration(
            file, door.config, door.startup, hostPath,
            [&ignoredLines](int lineNumber, std::string_view text, std::string_view reason) {
                // What is kept is a string of its own, since a view need not outlive the callback.
                ignoredLines.push_back("line " + std::to_string(lineNumber) + " " + quoted(text) + ": " + std::string(reason));
            },
            [&notNumbers](int lineNumber, std::string_view text) {
                notNumbers.push_back("line " + std::to_string(lineNumber) + " " + quoted(text) +
                                     ": the value is not a number, and the door reads it as 0");
            });
        // Asked while the file is still in scope; the flag is declared outside the try block so
        // that it outlives it.
        byteOrderMark = file.startedWithByteOrderMark();
    } catch (const DoorError& error) {
        // The settings are not shown after a failure: the read did not finish, so door.config
        // cannot be taken for what the file says.
        report.finding(FindingKind::problem, "configuration unreadable",
                       describeError(error) + " while reading " + absoluteText(hostPath) +
                           "; the door reports it and ends");
        return false;
    }
    showSettings(door, report);
    if (fifo) report.finding(FindingKind::note, "configuration is a FIFO", std::string(fifoReadText));
    if (byteOrderMark) report.finding(FindingKind::note, "byte-order mark", std::string(byteOrderMarkText));
    for (const std::string& ignored : ignoredLines) report.finding(FindingKind::note, "ignored line", ignored);
    for (const std::string& text : notNumbers) report.finding(FindingKind::note, "not a number", text);
    if (door.config.bbsName.empty()) {
        // Builds the real menu line with an empty name and quotes it from its first bracket on.
        // This relies on returnMenuLine putting a '[' in the line; without one, substr would
        // throw.
        const std::string line = returnMenuLine({});
        report.finding(FindingKind::note, "no BBSNAME=",
                       "the list menu's last line reads \"" + line.substr(line.find('[')) + "\" with no board's name");
    }
    reportWideMenuLines(door.config, report);
    if (!offersAList(door.config))
        report.finding(FindingKind::problem, "no list offered",
                       "no entry has a LISTNAME= with a name, so the list menu shows only \"[ 0] - Return to " +
                           shownText(door.config.bbsName, 30) + "\" and no caller can search");
    if (door.startup.failure == StartupFailure::configBadFormat)
        report.finding(FindingKind::problem, "LISTPATH= in the wrong format",
                       door.startup.detail + " (as in C:\\LISTS\\); the door says \"" +
                           std::string(startupFailureMessage(StartupFailure::configBadFormat)) + "\" and ends");
    // True even when problems were reported above: the settings have been read, so there is a
    // configuration to go on with.
    return true;
}
