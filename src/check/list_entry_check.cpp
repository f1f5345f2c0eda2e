/*
 * Follows one configured list from its menu line to its columns: the name, the file setting, the
 * path it resolves to, the opening, one pass over the contents. A step that cannot go on reports
 * why and ends the walk, since the later steps would have nothing to work on. Resolving works
 * through the state in door.search, which is reset for each entry and must be filled before the
 * host path is asked for. The survey made by the single pass then feeds the header, preamble and
 * column reports.
 */
#include "check/list_entry_check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/letter_case.h"
#include "check/byte_order_mark.h"
#include "check/column_report.h"
#include "check/file_kind.h"
#include "check/line_ends_text.h"
#include "check/list_survey.h"
#include "check/host_path_text.h"
#include "check/report.h"
#include "check/setting_source.h"
#include "check/shown_text.h"
#include "host/dos_path.h"
#include "records/door.h"
#include "records/door_error.h"
#include "search/list_files.h"
#include "search/menus.h"
#include "text/text_file.h"

namespace {

// With 12 matches, ten names are written out and the text goes on with "and 2 more".
constexpr std::size_t namesListed = 10;
constexpr std::size_t shownWidth = 76;

// "drive C: is /srv/bbs (ZANDROFT_DRIVE_C)", for a pattern that names a drive.
std::string driveUsed(const Environment& env, std::string_view pattern) {
    // A colon in second place marks a drive: "c:\lists\a.txt" names drive C, "lists\a.txt" none.
    // The size is tested first so that pattern[1] is not read past the end of a short pattern.
    if (pattern.size() < 2 || pattern[1] != ':') return "no drive: from the node directory";
    const char letter = asciiUpper(pattern[0]);
    return std::string("drive ") + letter + ": is " + driveDirectory(letter) + settingSource(env, driveVariable(letter));
}

// The colon counts as a separator too, so "C:FILES.TXT" gives "FILES.TXT". A pattern that ends in
// a separator gives an empty text.
std::string lastPart(std::string_view pattern) {
    const std::size_t separator = pattern.find_last_of("\\/:");
    return std::string(separator == std::string_view::npos ? pattern : pattern.substr(separator + 1));
}

constexpr std::string_view unavailableText =
    "; the caller is told \"Sorry ... that file is unavailable - please tell the SYSOP.\"";

// Picks one of three reasons, in this order: the deepest folder found cannot be listed, a folder
// further down is missing, or the folder can be listed and no name in it matches.
void reportUnresolved(const Environment& env, std::string_view pattern, Report& report) {
    const FolderProbe probe = probeFolders(pattern);
    std::string where = probe.found.empty() ? nodeDirectoryText() : probe.found;
    std::string detail = quoted(pattern) + " (" + driveUsed(env, pattern) + "): ";
    // A folder the door's user may not list looks empty to the door: its reason is the finding.
    const std::string looked = probe.found.empty() ? std::string(".") : probe.found;
    if (DIR* folder = ::opendir(looked.c_str())) {
        ::closedir(folder);
    } else {
        // Taken at once, because building the texts below can change errno.
        const int error = errno;
        report.finding(FindingKind::problem, "list does not resolve",
                       detail + "the folder " + absoluteText(looked) + " cannot be read: " + std::strerror(error) +
                           std::string(unavailableText));
        return;
    }
    if (!probe.missing.empty()) {
        detail += "the folder " + quoted(probe.missing) + " is missing in " + where;
    } else {
        detail += "no file in " + where + " matches " + quoted(lastPart(pattern));
    }
    report.finding(FindingKind::problem, "list does not resolve",
                   detail + std::string(unavailableText));
}

// Needs at least one entry, since front() is read without a test; the caller comes here only with
// two or more. The first entry is named as the door's choice, so this text depends on the order
// findMatchingEntries gives.
void reportSeveral(const std::vector<DirEntry>& entries, Report& report) {
    std::string names;
    for (std::size_t i = 0; i < entries.size() && i < namesListed; ++i) {
        if (i > 0) names += ", ";
        names += quoted(entries[i].name, 40);
    }
    if (entries.size() > namesListed) names += " and " + std::to_string(entries.size() - namesListed) + " more";
    report.finding(FindingKind::note, "wildcard matches several files",
                   std::to_string(entries.size()) + " files: " + names + "; the door uses " +
                       quoted(entries.front().name, 40));
}

constexpr std::string_view openFailureText = "the caller is told \" Unable to find the list you selected.\"";

// Opens the list as the door will, or says why it cannot; a FIFO is left alone, since what the
// check read from it would be lost to the door.
std::unique_ptr<TextFile> openForSurvey(const std::string& hostPath, Report& report) {
    // The kind is looked at before anything is opened, because opening a FIFO for reading can
    // block until a writer comes. stat follows symbolic links, so a link to a regular file passes
    // and a dangling one fails here.
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) {
        report.finding(FindingKind::problem, "list not usable",
                       hostPath + ": " + std::strerror(errno) + "; " + std::string(openFailureText));
        return nullptr;
    }
    // Shown before the kind is judged, so that a refused file still has its kind and size in the
    // report.
    report.field("file", kindAndSizeOf(info));
    // A field and not a finding: a FIFO ends the survey of this list but does not count as a
    // problem in the verdict.
    if (S_ISFIFO(info.st_mode)) {
        report.field("", "not read here: what the check took from the pipe would be lost to the door");
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        report.finding(FindingKind::problem, "list not usable",
                       "a " + kindOf(info) + " is neither a regular file nor a FIFO; " + std::string(openFailureText));
        return nullptr;
    }
    if (::access(hostPath.c_str(), R_OK) != 0) {
        report.finding(FindingKind::problem, "list not usable",
                       std::string("not readable: ") + std::strerror(errno) + "; " + std::string(openFailureText));
        return nullptr;
    }
    // The tests above do not settle it: access asks for the real user id, and the file can change
    // in between, so a failed opening is reported here as well.
    try {
        return std::make_unique<TextFile>(hostPath);
    } catch (const DoorError& error) {
        report.finding(FindingKind::problem, "list not usable",
                       "opening it gives " + describeError(error) + "; " + std::string(openFailureText));
    }
    return nullptr;
}

void showHeader(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    // A negative count is shown as it was given and treated as zero, as surveyList does. Past this
    // test the cast to unsigned below keeps the value.
    if (entry.headerLines <= 0) {
        report.field("header", "none (HEADERLINES=" + std::to_string(entry.headerLines) + ")");
        return;
    }
    std::string text = counted(survey.headerLinesRead, "line");
    if (survey.headerLinesRead < static_cast<std::uint64_t>(entry.headerLines))
        text += ", though HEADERLINES=" + std::to_string(entry.headerLines) + ": the file ends first";
    // For HEADERLINES=8 in a longer file, five lines are kept and the text is "8 lines; the first
    // 5 as the caller sees them:". For HEADERLINES=3 it is "3 lines, as the caller sees them:".
    if (!survey.header.empty())
        text += survey.header.size() < survey.headerLinesRead
                    ? "; the first " + std::to_string(survey.header.size()) + " as the caller sees them:"
                    : ", as the caller sees them:";
    report.field("header", text);
    // The bar makes leading blanks visible and takes one of the 76 columns, hence the width less
    // one.
    for (const std::string& line : survey.header)
        report.verbatim(std::string("|").append(shownText(line, shownWidth - 1)));
}

void reportPreamble(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    const bool markGiven = !entry.startMark.empty();
    const std::string mark = quoted(entry.startMark, 30);
    const std::string headerText = "HEADERLINES=" + std::to_string(entry.headerLines);
    // Lines count from 1 and 0 stands for no mark, so zero has to be ruled out first: it would
    // pass the comparison with headerLinesRead.
    const bool markInHeader = markGiven && survey.firstMarkLine != 0 && survey.firstMarkLine <= survey.headerLinesRead;
    // Without a preamble end no line counts as data. A mark seen only in the header is told apart
    // from one found nowhere, because the cure lies in a different setting.
    if (survey.preambleEnd == 0) {
        if (markInHeader) {
            report.finding(FindingKind::problem, "start mark inside the header",
                           mark + " stands on line " + std::to_string(survey.firstMarkLine) + ", within " +
                               headerText + ", and on no later line: every search shows nothing");
        } else {
            report.finding(FindingKind::problem, "start mark not found",
                           std::string("no line after the header holds ") +
                               (markGiven ? mark : std::string("anything (no STARTMARK=)")) +
                               ": every search shows nothing");
        }
        return;
    }
    std::string text = "line " + std::to_string(survey.preambleEnd);
    text += markGiven ? ", the first after the header that holds " + mark
                      : ", the first non-empty line after the header (no STARTMARK=)";
    report.field("preamble ends", text);
    if (markInHeader)
        report.finding(FindingKind::note, "start mark inside the header",
                       mark + " first stands on line " + std::to_string(survey.firstMarkLine) + ", within " +
                           headerText + ", so the preamble runs on to line " + std::to_string(survey.preambleEnd));
}

}  // namespace

// The number is used as an index without a range test; checkNode passes 1 to listCount.
void checkListEntry(Door& door, int number, Report& report) {
    const ListEntry& entry = door.config.lists[static_cast<std::size_t>(number)];
    report.heading("List " + std::to_string(number) + ": " +
                   (isOffered(entry) ? shownText(entry.listName, 60) : std::string("(no name)")));
    if (!isOffered(entry)) {
        report.field("menu", "not offered: an entry without a name; its number is not used by another");
        return;
    }
    report.field("menu",
                 std::string("[").append(std::to_string(number)).append("] ").append(shownText(entry.listName, 60)));
    if (entry.listFile.empty()) {
        report.finding(FindingKind::problem, "entry offered with no LISTFILE=",
                       "choosing [" + std::to_string(number) + "] only shows the list menu again");
        return;
    }

    // A fresh state, so that nothing resolved for the entry before can pass for a result of this
    // one.
    door.search = SearchState{};
    door.search.selectedList = static_cast<std::int16_t>(number);
    door.search.searchFile = entry.listFile;
    // Joined as they stand: "C:\LISTS\" and "A.TXT" give "C:\LISTS\A.TXT", and no separator is
    // added to a path that lacks one.
    const std::string pattern = door.config.listPath + entry.listFile;
    report.field("pattern", shownText(pattern, 60) + " (" + driveUsed(door.host.env, pattern) + ")");
    // These matches serve only to report several files; whether the list resolves is decided by
    // resolveListFile.
    const std::vector<DirEntry> matches = findMatchingEntries(pattern);
    resolveListFile(door);
    if (door.search.listUnavailable) {
        reportUnresolved(door.host.env, pattern, report);
        return;
    }
    if (matches.size() > 1) reportSeveral(matches, report);
    const std::string hostPath = listHostPath(door);
    report.field("host path", absoluteText(hostPath));

    std::unique_ptr<TextFile> file = openForSurvey(hostPath, report);
    if (!file) return;
    ListSurvey survey;
    try {
        survey = surveyList(*file, entry);
    } catch (const DoorError& error) {
        report.finding(FindingKind::problem, "list not usable",
                       "reading it gives " + describeError(error) +
                           "; the door reports the error and ends the session");
        return;
    }
    if (file->startedWithByteOrderMark())
        report.finding(FindingKind::note, "byte-order mark", std::string(byteOrderMarkText));
    report.field("lines", std::to_string(survey.lines));
    report.field("line ends", lineEndsText(survey.lineEnds));
    showHeader(entry, survey, report);
    reportPreamble(entry, survey, report);
    // reportPreamble has already counted this as a problem; going on would report the lack of data
    // lines a second time for the same cause.
    if (survey.preambleEnd == 0) return;
    report.field("data lines", std::to_string(survey.dataLines));
    std::string modes;
    for (char key : allowedModeKeys(entry)) {
        if (!modes.empty()) modes += ' ';
        modes += key;
    }
    report.field("modes", modes);
    // The column reports are left out here, as the census has counted no line they could judge.
    if (survey.dataLines == 0) {
        report.finding(FindingKind::problem, "no data lines",
                       "nothing but empty lines follows line " + std::to_string(survey.preambleEnd) +
                           ": every search shows nothing");
        return;
    }
    reportAreaColumn(entry, survey, report);
    reportStateColumn(entry, survey, report);
}
