#include "search/list_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "records/clock.h"
#include "records/door.h"
#include "search/key_word_filter.h"
#include "search/list_files.h"
#include "terminal/input.h"
#include "terminal/interrupts.h"
#include "terminal/output.h"
#include "text/text_file.h"

namespace {

constexpr std::string_view endOfSearchText = "  End of search - [SPACE BAR] for menu";
constexpr std::string_view noMatchesText = "  No matches found - [SPACE BAR] for menu";

// A substring test in which an empty text is found in every text but an empty one, so an empty
// start mark ends the preamble at its first non-empty line.
bool containsText(std::string_view line, std::string_view text) {
    if (text.empty()) return !line.empty();
    return line.find(text) != std::string_view::npos;
}

// Tests data lines for one request. Holds the one reusable buffer of the key-word test, so a
// long search allocates nothing once its longest line has been seen.
class LineMatcher {
public:
    LineMatcher(const SearchState& search, const ListEntry& entry)
        : mode_(search.searchMode),
          text_(search.searchText),
          searcher_(text_.data(), text_.data() + text_.size()),
          entry_(entry) {}
    LineMatcher(const LineMatcher&) = delete;
    LineMatcher& operator=(const LineMatcher&) = delete;

    bool matches(const std::string& line) {
        switch (mode_) {
            case SearchMode::areaCode: return areaCodeMatches(line);
            case SearchMode::state: return stateMatches(line);
            case SearchMode::keyWord: return keyWordMatches(line);
            case SearchMode::undecided: break;
        }
        return false;
    }

private:
    // The three characters at the area-code column, fewer when the line ends sooner.
    bool areaCodeMatches(std::string_view line) const {
        if (entry_.areaColumn < 1) return false;
        auto start = std::min(static_cast<std::size_t>(entry_.areaColumn - 1), line.size());
        return line.substr(start, 3) == text_;
    }

    // From one column before the state column, so the blank ahead of the state is included.
    bool stateMatches(std::string_view line) const {
        int column = entry_.stateColumn < 2 ? 2 : entry_.stateColumn;
        auto start = std::min(static_cast<std::size_t>(column - 2), line.size());
        return holdsText(line.substr(start));
    }

    // The quick look turns most lines away before any copy is made.
    bool keyWordMatches(const std::string& line) {
        if (!mayHoldKeyWord(line, text_)) return false;
        upper_.assign(line);
        upperCaseInPlace(upper_);
        return holdsText(upper_);
    }

    // containsText for the searched text. The state text begins with a blank, which a search
    // led by its first byte would stop at over and over; this one is led by the last byte.
    bool holdsText(std::string_view line) const {
        if (text_.empty()) return !line.empty();
        const char* end = line.data() + line.size();
        return searcher_(line.data(), end).first != end;
    }

    SearchMode mode_;
    std::string text_;
    std::boyer_moore_horspool_searcher<const char*> searcher_;
    const ListEntry& entry_;
    std::string upper_;
};

// Header, preamble and data of one list file; returns at the end of the file or at a stop.
void scanListFile(Door& door, TextFile& file, const ListEntry& entry) {
    std::string line;

    for (int shown = 0; shown < entry.headerLines; ++shown) {
        if (file.atEnd()) return;
        file.readTextLine(line);
        checkInterrupt(door);
        setCyan(door);
        putLine(door, line);
        if (door.term.stopRequested) break;
    }
    if (door.term.stopRequested) return;
    endLine(door);

    do {
        if (file.atEnd()) return;
        file.readTextLine(line);
        checkInterrupt(door);  // a long preamble is silent too
    } while (!containsText(line, entry.startMark));

    LineMatcher matcher(door.search, entry);
    for (;;) {
        if (file.atEnd()) return;
        file.readTextLine(line);
        checkInterrupt(door);
        if (door.term.stopRequested) return;
        if (line.empty()) continue;
        if (matcher.matches(line)) {
            door.search.matchFound = true;
            ++door.search.matchingLines;
            setCyan(door);
            putLine(door, line);
        }
    }
}

std::string_view modeInWords(SearchMode mode) {
    switch (mode) {
        case SearchMode::areaCode: return "area code";
        case SearchMode::state: return "state";
        case SearchMode::keyWord: return "key word";
        case SearchMode::undecided: break;
    }
    return "no mode";
}

void logSearch(Door& door, std::chrono::steady_clock::duration took) {
    const SearchState& search = door.search;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", std::chrono::duration<double>(took).count());
    logEvent(door, "search of " + listInWords(door) + " (" + listHostPath(door) + "), " +
                       std::string(modeInWords(search.searchMode)) + " \"" + search.searchText + "\": " +
                       std::to_string(search.matchingLines) + " matching line(s) in " + seconds + " s" +
                       (door.term.stopRequested ? ", stopped by the caller" : ""));
}

}  // namespace

SearchOutcome runSearch(Door& door) {
    endLine(door);
    door.term.lineCount = 0;

    std::unique_ptr<TextFile> file = openListFile(door);
    if (!file) return SearchOutcome::openFailed;
    const auto started = door.host.clock.steadyNow();
    door.search.matchingLines = 0;
    scanListFile(door, *file, door.config.lists[door.search.selectedList]);
    file.reset();
    if (logKept(door)) logSearch(door, door.host.clock.steadyNow() - started);

    // A stop ends this search only; the next one starts afresh.
    door.term.stopRequested = false;
    endLine(door);
    std::string_view message = noMatchesText;
    if (door.search.matchFound) {
        message = endOfSearchText;
        door.search.matchFound = false;
    }
    setGreen(door);
    putText(door, message);
    readKey(door, " ");
    eraseChars(door, static_cast<std::int16_t>(message.size() + 1));
    return SearchOutcome::finished;
}
