#include "session/config_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "ascii/character_class.h"
#include "ascii/letter_case.h"
#include "records/door_config.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "text/number_parse.h"
#include "text/text_file.h"

namespace {

// A key, the length a line must exceed to carry its value, and whether it may be written in any
// letter case.
struct ConfigKey {
    std::string_view text;
    std::size_t longerThan;
    bool anyCase = false;
};

constexpr ConfigKey bbsNameKey{"BBSNAME=", 9};
constexpr ConfigKey ctsCheckKey{"CTSCHECK=", 10, true};
constexpr ConfigKey fossilKey{"FOSSIL=", 7, true};
constexpr ConfigKey listPathKey{"LISTPATH=", 11};
constexpr ConfigKey listNameKey{"LISTNAME=", 11};
// Each of these has its own rule, read in turn below.
constexpr ConfigKey ownRuleKeys[] = {bbsNameKey, ctsCheckKey, fossilKey, listPathKey, listNameKey};

// A key that sets one field of the latest list entry: a text, trimmed of blanks at both ends,
// or a number.
struct EntryKey {
    ConfigKey key;
    std::variant<std::string ListEntry::*, std::int16_t ListEntry::*> field;
};

constexpr EntryKey entryKeys[] = {
    {{"LISTFILE=", 11}, &ListEntry::listFile},
    {{"HEADERLINES=", 12}, &ListEntry::headerLines},
    {{"STARTMARK=", 12}, &ListEntry::startMark},
    {{"AREACOLUMN=", 11}, &ListEntry::areaColumn},
    {{"STATECOLUMN=", 12}, &ListEntry::stateColumn},
};

// Every key, in the order in which an ignored line is matched against them.
constexpr auto configKeys = [] {
    std::array<ConfigKey, std::size(ownRuleKeys) + std::size(entryKeys)> keys{};
    std::size_t n = 0;
    for (const ConfigKey& key : ownRuleKeys) keys[n++] = key;
    for (const EntryKey& entryKey : entryKeys) keys[n++] = entryKey.key;
    return keys;
}();

// A key counts only at the very first column, and only on a line long enough to carry the
// value the key expects; a shorter line is ignored like one without a key.
bool hasKey(std::string_view line, const ConfigKey& key) {
    return line.size() > key.longerThan && line.starts_with(key.text);
}

// The value stands right after the key's equals sign.
std::string_view valueAfter(std::string_view line, const ConfigKey& key) { return line.substr(key.text.size()); }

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
    upperCaseInPlace(upper);
    return upper;
}

// A path from the root of a drive: letter, colon, backslash.
bool isDrivePath(std::string_view path) { return path.size() >= 3 && path[1] == ':' && path[2] == '\\'; }

// Where a line stands, for the log: "HEADERLINES=99999 on line 3 of ZANDROFT.CFG".
std::string lineAt(std::string_view line, long lineNumber, std::string_view fileName) {
    return std::string(line) + " on line " + std::to_string(lineNumber) + " of " + std::string(fileName);
}

std::int16_t numberAfter(std::string_view line, const ConfigKey& key, long lineNumber, std::string_view fileName) {
    try {
        return toInt16(parseNumber(valueAfter(line, key)));
    } catch (const DoorError& error) {
        throw DoorError{error.code, lineAt(line, lineNumber, fileName) + ": the value does not fit -32768 to 32767"};
    }
}

ListEntry& currentEntry(DoorConfig& config) { return config.lists[static_cast<std::size_t>(config.listCount)]; }

// The key name without its equals sign, then blanks, then the equals sign.
bool hasBlanksBeforeEquals(std::string_view upperLine, const ConfigKey& key) {
    const std::string_view name = key.text.substr(0, key.text.size() - 1);
    if (!upperLine.starts_with(name)) return false;
    const std::size_t equals = upperLine.find_first_not_of(" \t", name.size());
    return equals != name.size() && equals != std::string_view::npos && upperLine[equals] == '=';
}

// The name of a line written as a setting, NAME=value from the first column, a name of letters,
// digits and underscores that starts with a letter; empty for any other line (text, a comment).
std::string_view settingName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0 || !isAsciiLetter(line[0])) return {};
    for (const char c : line.substr(0, equals))
        if (!isAsciiLetter(c) && !isDigit(c) && c != '_') return {};
    return line.substr(0, equals);
}

std::string keyList() {
    std::string list;
    for (const ConfigKey& key : configKeys) list += (list.empty() ? "" : ", ") + std::string(key.text);
    return list;
}

// Why a line that no key took looks like a setting all the same; empty when it does not.
std::string whyIgnored(std::string_view line) {
    const std::string upper = upperCased(line);
    const std::size_t first = line.find_first_not_of(" \t");
    const std::string_view indented = first == std::string_view::npos ? std::string_view{} : std::string_view(upper).substr(first);
    for (const ConfigKey& key : configKeys) {
        const std::string keyText(key.text);
        if (std::string_view(key.anyCase ? upper : line).starts_with(key.text)) {
            const std::size_t needed = key.longerThan + 1 - key.text.size();
            return "too short: " + keyText + " needs at least " + std::to_string(needed) + " character" +
                   (needed == 1 ? "" : "s") + " after it";
        }
        if (std::string_view(upper).starts_with(key.text))
            return keyText + " must be written in capitals";
        if (first > 0 && indented.starts_with(key.text))
            return "blanks before " + keyText + ": a key must stand at the first column";
        if (hasBlanksBeforeEquals(indented, key))
            return "blanks before the equals sign of " + keyText;
    }
    if (const std::string_view name = settingName(line); !name.empty())
        return std::string(name) + "= is not a key of the door's (" + keyList() + ")";
    return {};
}

// The rest of a file whose reading has stopped: each line that holds a key, for the observer.
void reportUnread(TextFile& file, int lineNumber, const IgnoredLineObserver& ignored) {
    std::string line;
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++lineNumber;
        const std::string upper = upperCased(line);
        for (const ConfigKey& key : configKeys) {
            if (upper.starts_with(key.text)) {
                ignored(lineNumber, line, "after the 19th LISTNAME=, where reading stopped");
                break;
            }
        }
    }
}

}  // namespace

void readConfiguration(TextFile& file, DoorConfig& config, StartupState& startup, std::string_view fileName,
                       const IgnoredLineObserver& ignored, const NotANumberObserver& notANumber) {
    std::string line;
    int lineNumber = 0;
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++lineNumber;
        bool taken = false;

        if (hasKey(line, bbsNameKey)) {
            config.bbsName = trimLeading(valueAfter(line, bbsNameKey));
            taken = true;
        }

        // These two keys and their values may be written in any letter case.
        const std::string upper = upperCased(line);
        if (hasKey(upper, ctsCheckKey)) {
            if (config.flowControl == 0)
                config.flowControl = valueAfter(upper, ctsCheckKey).find("NO") != std::string_view::npos ? 1 : 2;
            taken = true;
        }
        if (hasKey(upper, fossilKey)) {
            if (valueAfter(upper, fossilKey).find('Y') != std::string_view::npos) {
                config.useFossil = true;
                config.flowControl = 2;
            }
            taken = true;
        }

        if (hasKey(line, listPathKey)) {
            std::string path(trimBoth(valueAfter(line, listPathKey)));
            if (!isDrivePath(path) && startup.failure != StartupFailure::configBadFormat) {
                startup.failure = StartupFailure::configBadFormat;
                startup.detail = lineAt(line, lineNumber, fileName) + ": not a drive, a colon and a backslash";
            }
            if (path.empty() || path.back() != '\\') path += '\\';
            config.listPath = std::move(path);
            taken = true;
        }

        if (hasKey(line, listNameKey)) {
            // The list table is full: this line and everything after it go unread.
            if (config.listCount == maxLists) {
                if (ignored) {
                    ignored(lineNumber, line, "a 19th LISTNAME=: reading stops here");
                    reportUnread(file, lineNumber, ignored);
                }
                break;
            }
            ++config.listCount;
            currentEntry(config).listName = trimBoth(valueAfter(line, listNameKey));
            taken = true;
        }

        // Before the first accepted LISTNAME= line these land in entry 0, which is never offered.
        ListEntry& entry = currentEntry(config);

        for (const EntryKey& entryKey : entryKeys) {
            if (!hasKey(line, entryKey.key)) continue;
            if (const auto text = std::get_if<std::string ListEntry::*>(&entryKey.field))
                entry.*(*text) = trimBoth(valueAfter(line, entryKey.key));
            else {
                entry.*std::get<std::int16_t ListEntry::*>(entryKey.field) =
                    numberAfter(line, entryKey.key, lineNumber, fileName);
                if (notANumber && !holdsNumber(valueAfter(line, entryKey.key))) notANumber(lineNumber, line);
            }
            taken = true;
        }

        if (!taken && ignored) {
            if (const std::string reason = whyIgnored(line); !reason.empty()) ignored(lineNumber, line, reason);
        }
    }
    file.close();
}
