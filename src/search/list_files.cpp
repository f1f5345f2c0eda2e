#include "search/list_files.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/absolute_path.h"
#include "host/dos_path.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/door_error.h"
#include "terminal/interrupts.h"
#include "terminal/kit_calls.h"
#include "terminal/look_up.h"
#include "terminal/output.h"
#include "terminal/wait_seconds.h"
#include "text/text_file.h"

namespace {

constexpr std::chrono::seconds unavailablePause{4};

std::string listPattern(const Door& door) { return door.config.listPath + door.search.searchFile; }

}  // namespace

std::string listInWords(const Door& door) {
    const std::int16_t n = door.search.selectedList;
    return "list " + std::to_string(n) + " \"" + door.config.lists[static_cast<std::size_t>(n)].listName + "\"";
}

std::string listHostPath(const Door& door) { return resolveDosPath(listPattern(door)); }

void resolveListFile(Door& door) {
    // Only the first entry is wanted; a signal or a hang-up ends a scan of a huge folder or
    // against a huge pattern between two names.
    const MatchingEntries found = scanMatchingEntries(listPattern(door), 1, [&door] { lookUp(door); });
    const std::vector<DirEntry>& entries = found.first;
    if (entries.empty()) {
        door.search.listUnavailable = true;
        if (logKept(door)) {
            std::string line = listInWords(door) + " unavailable: nothing matches " + listPattern(door) + " (" +
                               absoluteHostPath(listHostPath(door)) + ")";
            if (!found.unreadFolder.empty()) line += ": the folder cannot be read: " + absoluteHostPath(found.unreadFolder);
            logEvent(door, line);
        }
        return;
    }
    // The name exactly as the directory gives it, blanks at its ends included: a Linux name may
    // begin or end with a blank, and a trimmed name would name another file or none. A LISTFILE=
    // value may name a folder below LISTPATH=: the entry is a bare name, so the folder is kept.
    const std::string& listFile = door.search.searchFile;
    const std::size_t lastSeparator = listFile.find_last_of("\\/");
    const std::string folder = lastSeparator == std::string::npos ? "" : listFile.substr(0, lastSeparator + 1);
    door.search.searchFile = folder + entries.front().name;
}

void showListUnavailable(Door& door) {
    endLine(door);
    setYellow(door);
    putLine(door, "Sorry ... that file is unavailable - please tell the SYSOP.");
    endLine(door);
    door.search.listUnavailable = false;
    if (door.term.remote()) comSendPending(door);  // the caller reads the notice during the pause
    door.host.view.flush(door.console);
    pauseOnClock(door, unavailablePause);
}

std::unique_ptr<TextFile> openListFile(Door& door) {
    try {
        return std::make_unique<TextFile>(listHostPath(door), inputWatch(door));
    } catch (const DoorError& error) {
        logEvent(door, listInWords(door) + " failed to open: " + describeError(error));
    } catch (const std::bad_alloc&) {
        logEvent(door, listInWords(door) + " failed to open: " + describeError(DoorError{errorCode::outOfMemory}));
    }
    showListFailed(door);
    return nullptr;
}

void showListFailed(Door& door) {
    setYellow(door);
    putLine(door, " Unable to find the list you selected.");
    setYellow(door);
    putLine(door, " Please leave a note for the SYSOP.");
    endLine(door);
    door.search.listUnavailable = true;
}
