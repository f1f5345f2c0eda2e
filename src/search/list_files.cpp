#include "search/list_files.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>

#include "host/dos_path.h"
#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/door_error.h"
#include "terminal/interrupts.h"
#include "terminal/kit_calls.h"
#include "terminal/look_up.h"
#include "terminal/output.h"
#include "text/text_file.h"

namespace {

constexpr std::size_t recordsPrepared = 11;
constexpr std::size_t nameColumns = 12;
constexpr std::size_t nameIndex = recordNameColumn - 1;
constexpr std::chrono::seconds unavailablePause{4};

void putDigits(DirectoryRecord& record, std::size_t index, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        record[index + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

void fillRecord(const DirEntry& entry, DirectoryRecord& record) {
    if (record.size() < directoryRecordLength) record.resize(directoryRecordLength, ' ');

    if (entry.readOnly) record[0] = 'R';
    if (entry.hidden) record[1] = 'H';
    if (entry.system) record[2] = 'S';
    if (entry.archive) record[3] = 'A';
    if (entry.directory) record[4] = 'D';

    const std::tm& t = entry.modified;
    putDigits(record, 5, t.tm_hour, 2);
    record[7] = ':';
    putDigits(record, 8, t.tm_min, 2);
    record[10] = ':';
    putDigits(record, 11, t.tm_sec & ~1, 2);  // the directory keeps two-second units

    putDigits(record, 13, t.tm_mon + 1, 2);
    record[15] = '-';
    putDigits(record, 16, t.tm_mday, 2);
    record[18] = '-';
    putDigits(record, 19, std::clamp(t.tm_year + 1900, 0, 9999), 4);  // keeps the columns

    for (std::size_t i = 0; i < 4; ++i) record[23 + i] = static_cast<char>((entry.size >> (8 * i)) & 0xFFu);

    if (entry.name.size() <= nameColumns) {
        record.replace(nameIndex, entry.name.size(), entry.name);
    } else {
        record.resize(nameIndex);
        record += entry.name;
    }
}

void fillRecords(const std::vector<DirEntry>& entries, std::vector<DirectoryRecord>& records) {
    const std::size_t count = std::min(entries.size(), records.size());
    for (std::size_t i = 0; i < count; ++i) fillRecord(entries[i], records[i]);
}

std::string listPattern(const Door& door) { return door.config.listPath + door.search.searchFile; }

long long nanosecondsOfDay(const LocalTime& t) {
    return ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1'000'000'000LL + t.nanosecond;
}

// Sleeps until the clock has moved on by the given time. The clock gives the time of day, so an
// interval across midnight is counted on into the next day rather than waited for forever.
void pauseOnClock(Door& door, std::chrono::nanoseconds pause) {
    constexpr long long day = 86'400LL * 1'000'000'000LL;
    Clock& clock = door.host.clock;
    const long long start = nanosecondsOfDay(clock.now());
    for (;;) {
        long long elapsed = nanosecondsOfDay(clock.now()) - start;
        if (elapsed < 0) elapsed += day;
        if (elapsed >= pause.count() || sessionSignalled()) return;  // the flow's next step ends it
        clock.sleepFor(std::chrono::nanoseconds(pause.count() - elapsed));
    }
}

}  // namespace

std::string listInWords(const Door& door) {
    const std::int16_t n = door.search.selectedList;
    return "list " + std::to_string(n) + " \"" + door.config.lists[static_cast<std::size_t>(n)].listName + "\"";
}

std::string listHostPath(const Door& door) { return resolveDosPath(listPattern(door)); }

std::int16_t countMatchingFiles(std::string_view pattern) {
    const std::size_t count = scanMatchingEntries(pattern, 0).count;
    return static_cast<std::int16_t>(std::min<std::size_t>(count, std::numeric_limits<std::int16_t>::max()));
}

void listMatchingFiles(std::string_view pattern, std::vector<DirectoryRecord>& records) {
    if (records.empty()) return;
    fillRecords(scanMatchingEntries(pattern, records.size()).first, records);
}

void resolveListFile(Door& door) {
    // Only the first record is looked at, so only the first entry is described; a signal or a
    // hang-up ends a scan of a huge folder or against a huge pattern between two names.
    const std::vector<DirEntry> entries =
        scanMatchingEntries(listPattern(door), 1, [&door] { lookUp(door); }).first;
    std::vector<DirectoryRecord> records(recordsPrepared, DirectoryRecord(directoryRecordLength, ' '));
    fillRecords(entries, records);
    if (records.front() == DirectoryRecord(directoryRecordLength, ' ')) {
        door.search.listUnavailable = true;
        if (logKept(door))
            logEvent(door, listInWords(door) + " unavailable: nothing matches " + listPattern(door) + " (" +
                               resolveDosPath(listPattern(door)) + ")");
        return;
    }
    // Cutting the name at its own length rather than trimming blanks: a Linux name may begin or
    // end with a blank, and the trimmed name would name another file or none. A LISTFILE= value
    // may name a folder below LISTPATH=: the record gives the bare name, so the folder is kept.
    const std::string& listFile = door.search.searchFile;
    const std::size_t lastSeparator = listFile.find_last_of("\\/");
    const std::string folder = lastSeparator == std::string::npos ? "" : listFile.substr(0, lastSeparator + 1);
    door.search.searchFile = folder + records.front().substr(nameIndex, entries.front().name.size());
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
        return std::make_unique<TextFile>(resolveDosPath(listPattern(door)), inputWatch(door));
    } catch (const DoorError& error) {
        logEvent(door, listInWords(door) + " failed to open: " + describeError(error));
    } catch (const std::bad_alloc&) {
        logEvent(door, listInWords(door) + " failed to open: " + describeError(DoorError{errorCode::outOfMemory}));
    }
    setYellow(door);
    putLine(door, " Unable to find the list you selected.");
    setYellow(door);
    putLine(door, " Please leave a note for the SYSOP.");
    endLine(door);
    door.search.listUnavailable = true;
    return nullptr;
}
