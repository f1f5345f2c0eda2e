#include "search/list_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/clock.h"
#include "records/door.h"
#include "search/key_word_filter.h"
#include "search/list_files.h"
#include "terminal/input.h"
#include "terminal/output.h"
#include "text/line_bytes.h"
#include "text/text_file.h"

namespace {

constexpr std::string_view endOfSearchText = "  End of search - [SPACE BAR] for menu";
constexpr std::string_view noMatchesText = "  No matches found - [SPACE BAR] for menu";
constexpr std::size_t npos = std::string_view::npos;

bool holdsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != npos; }

// Finds a text in a run of lines, led by its last byte: the state text begins with a blank, which
// a search led by its first byte would stop at over and over.
class TextSearcher {
public:
    explicit TextSearcher(std::string_view text) : text_(text), searcher_(text_.data(), text_.data() + text_.size()) {}
    TextSearcher(const TextSearcher&) = delete;
    TextSearcher& operator=(const TextSearcher&) = delete;
    std::size_t find(std::string_view in) const {
        const char* const end = in.data() + in.size();
        const char* const at = searcher_(in.data(), end).first;
        return at == end ? npos : static_cast<std::size_t>(at - in.data());
    }

private:
    std::string text_;
    std::boyer_moore_horspool_searcher<const char*> searcher_;
};

// The preamble ends with the first line holding the start mark, found in whole runs of lines at
// once. An empty mark is found in every line but an empty one, so the first non-empty line ends
// it; a mark holding a line end is found in none.
class StartMark {
public:
    explicit StartMark(std::string_view mark) : mark_(mark), searcher_(mark), nowhere_(holdsLineEnd(mark)) {}
    // A position in the first line of `run` that holds the mark, or npos.
    std::size_t findIn(std::string_view run) const {
        if (nowhere_) return npos;
        if (mark_.empty()) return run.find_first_not_of("\r\n");
        return searcher_.find(run);
    }

private:
    std::string mark_;
    TextSearcher searcher_;
    bool nowhere_;
};

// Shows the data lines of one run that match the request. A run is whole lines straight from the
// list file's buffer (TextFile::readLineRun), so no line is copied to be tested.
class DataScan {
public:
    DataScan(Door& door, const ListEntry& entry)
        : door_(door),
          mode_(door.search.searchMode),
          text_(door.search.searchText),
          entry_(entry),
          searcher_(text_),
          keyWord_(text_) {}
    DataScan(const DataScan&) = delete;
    DataScan& operator=(const DataScan&) = delete;

    // False once the caller has asked to stop.
    bool showMatches(std::string_view run) {
        if (mode_ == SearchMode::keyWord && !text_.empty()) return showKeyWordLines(run);
        for (std::size_t at = 0; at < run.size();) {
            const std::size_t end = lineBytes::findLineEnd(run, at);
            const std::string_view line = run.substr(at, end - at);
            if (!line.empty() && matches(line) && !show(line)) return false;
            at = lineBytes::afterLineEnd(run, end);
        }
        return true;
    }

private:
    // The word is looked for across the whole run; a line's bounds are found only around a hit.
    bool showKeyWordLines(std::string_view run) {
        for (std::size_t at = 0; at < run.size();) {
            const std::size_t hit = keyWord_.find(run, at);
            if (hit == npos) return true;
            const std::size_t start = lineBytes::lineStart(run, at, hit);
            const std::size_t end = lineBytes::findLineEnd(run, hit + keyWord_.size());
            if (!show(run.substr(start, end - start))) return false;
            at = lineBytes::afterLineEnd(run, end);
        }
        return true;
    }

    bool matches(std::string_view line) const {
        switch (mode_) {
            case SearchMode::areaCode: return areaCodeMatches(line);
            case SearchMode::state: return stateMatches(line);
            case SearchMode::keyWord: return true;  // an empty word is found in every line
            case SearchMode::undecided: break;
        }
        return false;
    }

    // The three characters at the area-code column, fewer when the line ends sooner.
    bool areaCodeMatches(std::string_view line) const {
        if (entry_.areaColumn < 1) return false;
        auto start = std::min(static_cast<std::size_t>(entry_.areaColumn - 1), line.size());
        return line.substr(start, 3) == text_;
    }

    // From one column before the state column, so the blank ahead of the state is included. An
    // empty text is found in every text but an empty one.
    bool stateMatches(std::string_view line) const {
        int column = entry_.stateColumn < 2 ? 2 : entry_.stateColumn;
        auto start = std::min(static_cast<std::size_t>(column - 2), line.size());
        const std::string_view from = line.substr(start);
        if (text_.empty()) return !from.empty();
        return searcher_.find(from) != npos;
    }

    bool show(std::string_view line) {
        door_.search.matchFound = true;
        ++door_.search.matchingLines;
        setCyan(door_);
        putLine(door_, line);
        return !door_.term.stopRequested;
    }

    Door& door_;
    SearchMode mode_;
    std::string text_;
    const ListEntry& entry_;
    TextSearcher searcher_;
    KeyWordFilter keyWord_;
};

// The header, line by line; false once the caller has asked to stop or the file has ended.
bool showHeader(Door& door, TextFile& file, const ListEntry& entry) {
    std::string line;
    for (int shown = 0; shown < entry.headerLines; ++shown) {
        if (file.atEnd()) return false;
        file.readTextLine(line);
        setCyan(door);
        putLine(door, line);
        if (door.term.stopRequested) break;
    }
    return !door.term.stopRequested;
}

// Reads past the line holding the start mark; what is left of its run is the first of the data,
// or nothing at the end of the file.
std::optional<std::string_view> skipPreamble(TextFile& file, const ListEntry& entry) {
    const StartMark mark(entry.startMark);
    for (;;) {
        const std::string_view run = file.readLineRun();
        if (run.empty()) return std::nullopt;
        const std::size_t at = mark.findIn(run);
        if (at != npos) return run.substr(lineBytes::afterLineEnd(run, lineBytes::findLineEnd(run, at)));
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

// The file's reader looks up for signals and a hang-up as it goes, so a silent search ends in
// time.
void scanListFile(Door& door, TextFile& file, const ListEntry& entry) {
    if (!showHeader(door, file, entry)) return;
    endLine(door);
    const std::optional<std::string_view> first = skipPreamble(file, entry);
    if (!first) return;
    DataScan scan(door, entry);
    for (std::string_view run = *first; scan.showMatches(run);) {
        run = file.readLineRun();
        if (run.empty()) return;
    }
}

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
