#include "session/config_reader.h"

#include <string>
#include <string_view>
#include <utility>

#include "records/door_config.h"
#include "records/door_error.h"
#include "records/startup_flags.h"
#include "text/number_parse.h"
#include "text/text_file.h"

namespace {

// A key counts only at the very first column, and only on a line long enough to carry the
// value the key expects; a shorter line is ignored like one without a key.
bool hasKey(std::string_view line, std::string_view key, std::size_t longerThan) {
    return line.size() > longerThan && line.starts_with(key);
}

// The value stands right after the key's equals sign.
std::string_view valueAfter(std::string_view line, std::string_view key) { return line.substr(key.size()); }

// Only blanks are trimmed; tabs and other bytes stay.
std::string_view trimLeading(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view trimBoth(std::string_view text) {
    text = trimLeading(text);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// A path from the root of a drive: letter, colon, backslash.
bool isDrivePath(std::string_view path) { return path.size() >= 3 && path[1] == ':' && path[2] == '\\'; }

// Where a line stands, for the log: "HEADERLINES=99999 on line 3 of ZANDROFT.CFG".
std::string lineAt(std::string_view line, long lineNumber, std::string_view fileName) {
    return std::string(line) + " on line " + std::to_string(lineNumber) + " of " + std::string(fileName);
}

std::int16_t numberAfter(std::string_view line, std::string_view key, long lineNumber, std::string_view fileName) {
    try {
        return toInt16(parseNumber(valueAfter(line, key)));
    } catch (const DoorError& error) {
        throw DoorError{error.code, lineAt(line, lineNumber, fileName) + ": the value does not fit -32768 to 32767"};
    }
}

ListEntry& currentEntry(DoorConfig& config) { return config.lists[static_cast<std::size_t>(config.listCount)]; }

}  // namespace

void readConfiguration(TextFile& file, DoorConfig& config, StartupFlags& flags, std::string_view fileName) {
    std::string line;
    long lineNumber = 0;
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++lineNumber;

        if (hasKey(line, "BBSNAME=", 9)) config.bbsName = trimLeading(valueAfter(line, "BBSNAME="));

        // These two keys and their values may be written in any letter case.
        const std::string upper = upperCased(line);
        if (hasKey(upper, "CTSCHECK=", 10) && config.flowControl == 0)
            config.flowControl = valueAfter(upper, "CTSCHECK=").find("NO") != std::string_view::npos ? 1 : 2;
        if (hasKey(upper, "FOSSIL=", 7) && valueAfter(upper, "FOSSIL=").find('Y') != std::string_view::npos) {
            config.useFossil = true;
            config.flowControl = 2;
        }

        if (hasKey(line, "LISTPATH=", 11)) {
            std::string path(trimBoth(valueAfter(line, "LISTPATH=")));
            if (!isDrivePath(path) && !flags.configBadFormat) {
                flags.configBadFormat = true;
                flags.detail = lineAt(line, lineNumber, fileName) + ": not a drive, a colon and a backslash";
            }
            if (path.empty() || path.back() != '\\') path += '\\';
            config.listPath = std::move(path);
        }

        if (hasKey(line, "LISTNAME=", 11)) {
            // The list table is full: this line and everything after it go unread.
            if (config.listCount == maxLists) break;
            ++config.listCount;
            currentEntry(config).listName = trimBoth(valueAfter(line, "LISTNAME="));
        }

        // Before the first accepted LISTNAME= line these land in entry 0, which is never offered.
        ListEntry& entry = currentEntry(config);

        if (hasKey(line, "LISTFILE=", 11)) entry.listFile = trimBoth(valueAfter(line, "LISTFILE="));
        if (hasKey(line, "HEADERLINES=", 12)) entry.headerLines = numberAfter(line, "HEADERLINES=", lineNumber, fileName);
        if (hasKey(line, "STARTMARK=", 12)) entry.startMark = trimBoth(valueAfter(line, "STARTMARK="));
        if (hasKey(line, "AREACOLUMN=", 11)) entry.areaColumn = numberAfter(line, "AREACOLUMN=", lineNumber, fileName);
        if (hasKey(line, "STATECOLUMN=", 12)) entry.stateColumn = numberAfter(line, "STATECOLUMN=", lineNumber, fileName);
    }
    file.close();
}
