#include "search/list_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/absolute_path.h"
#include "records/clock.h"
#include "records/door.h"
#include "records/door_error.h"
#include "search/text_finder.h"
#include "search/list_files.h"
#include "search/start_mark.h"
#include "terminal/input.h"
#include "terminal/output.h"
#include "text/text_file.h"

namespace {

constexpr std::string_view endOfSearchText = "  End of search - [SPACE BAR] for menu";
constexpr std::string_view noMatchesText = "  No matches found - [SPACE BAR] for menu";
constexpr std::size_t npos = std::string_view::npos;

bool holdsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != npos; }

// Shows the data lines of a run that match the request. A run is whole lines straight from the
// list file's buffer (TextFile::readRun), so no line is copied to be tested. Where it can, the
// scan looks for the searched text across the whole run and finds a line's bounds only around a
// hit; otherwise it goes line by line.
class DataScan {
public:
    DataScan(Door& door, const ListEntry& entry)
        : door_(door),
          mode_(door.search.searchMode),
          text_(door.search.searchText),
          entry_(entry),
          stateOffset_(static_cast<std::size_t>(std::max<int>(entry.stateColumn, 2) - 2)),
          finder_(text_, mode_ == SearchMode::keyWord ? LetterCase::folded : LetterCase::exact),
          byHits_(byHitsFits()) {}

    // The lines of the run from `from`, a line start, on; false once the caller has asked to stop.
    bool showMatches(const LineRun& run, std::size_t from) {
        return byHits_ ? showLinesByHits(run, from) : showLinesOneByOne(run, from);
    }

private:
    // A hit decides a line when the text is not empty and holds no line end (it then lies within
    // one line), and, for the area code, fills the three columns (a shorter piece is a line end).
    bool byHitsFits() const {
        if (text_.empty() || holdsLineEnd(text_)) return false;
        if (mode_ == SearchMode::areaCode) return entry_.areaColumn >= 1 && text_.size() == 3;
        return mode_ == SearchMode::keyWord || mode_ == SearchMode::state;
    }

    bool showLinesByHits(const LineRun& run, std::size_t from) {
        const std::string_view bytes = run.bytes();
        // The line that holds the latest hit, or one before it; where the next hit is in the same
        // line, most often in a list where many lines match, its bounds are known already.
        LineRun::Line line = run.lineFrom(from);
        for (std::size_t at = from; at < bytes.size();) {
            const std::size_t hit = finder_.find(bytes, at);
            if (hit == npos) return true;
            if (hit >= line.next) line = run.lineFrom(run.lineStart(hit, line.next), hit);
            const std::size_t column = hit - line.from;  // 0 for the line's first character
            if (hitMatches(column)) {
                if (!show(run.text(line))) return false;
                at = line.next;
                if (at < bytes.size()) line = run.lineFrom(at);
            } else {
                at = nextTry(hit, line.from, column);
            }
        }
        return true;
    }

    bool hitMatches(std::size_t column) const {
        switch (mode_) {
            case SearchMode::areaCode: return column == static_cast<std::size_t>(entry_.areaColumn - 1);
            case SearchMode::state: return column >= stateOffset_;
            case SearchMode::keyWord: return true;
            case SearchMode::undecided: break;
        }
        return false;
    }

    // Where the next hit that could decide a line may stand: in this line no sooner than its
    // column, and otherwise in the lines after it.
    // A hit in a later line stands beyond lineFrom + wanted too, so the jump passes over none.
    std::size_t nextTry(std::size_t hit, std::size_t lineFrom, std::size_t column) const {
        const std::size_t wanted =
            mode_ == SearchMode::areaCode ? static_cast<std::size_t>(entry_.areaColumn - 1) : stateOffset_;
        return column < wanted ? lineFrom + wanted : hit + 1;
    }

    bool showLinesOneByOne(const LineRun& run, std::size_t from) {
        for (std::size_t at = from; at < run.bytes().size();) {
            const LineRun::Line line = run.lineFrom(at);
            const std::string_view text = run.text(line);
            if (!text.empty() && matches(text) && !show(text)) return false;
            at = line.next;
        }
        return true;
    }

    bool matches(std::string_view line) const {
        switch (mode_) {
            case SearchMode::areaCode: return areaCodeMatches(line);
            case SearchMode::state: return stateMatches(line);
            case SearchMode::keyWord: return finder_.find(line) != npos;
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
        const std::string_view from = line.substr(std::min(stateOffset_, line.size()));
        if (text_.empty()) return !from.empty();
        return finder_.find(from) != npos;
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
    std::size_t stateOffset_;  // the state is looked for from here on in a line
    TextFinder finder_;
    bool byHits_;
};

// The data that follows the preamble: the run that held the start mark, from the line after it.
struct FirstData {
    LineRun run;
    std::size_t from;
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
std::optional<FirstData> skipPreamble(TextFile& file, const ListEntry& entry) {
    const StartMark mark(entry.startMark);
    for (;;) {
        const LineRun run = file.readRun();
        if (run.empty()) return std::nullopt;
        const std::size_t at = mark.findIn(run);
        if (at != npos) return FirstData{run, run.lineHolding(at).next};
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

// The state is searched with a leading blank that the caller never typed.
std::string_view searchTextInWords(const SearchState& search) {
    std::string_view text = search.searchText;
    if (search.searchMode == SearchMode::state && text.starts_with(' ')) text.remove_prefix(1);
    return text;
}

std::string secondsText(std::chrono::steady_clock::duration time) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", std::chrono::duration<double>(time).count());
    return seconds;
}

// A search cut short by a hang-up, a signal or an error is logged too, before the way out.
void logSearch(Door& door, std::chrono::steady_clock::duration took, bool cutShort) {
    const SearchState& search = door.search;
    // A prompt cut short by a way out has not added its wait: the rest is the caller's.
    const auto waited = std::min(search.waitedForCaller, took);
    std::string line = "search of " + listInWords(door) + " (" + absoluteHostPath(listHostPath(door)) + "), " +
                       std::string(modeInWords(search.searchMode)) + " \"" + std::string(searchTextInWords(search)) +
                       "\": " + std::to_string(search.matchingLines) + " matching line(s), " + secondsText(took - waited) +
                       " s reading, " + secondsText(waited) + " s waiting for the caller";
    if (cutShort) {
        line += ", cut short";
    } else if (door.term.stopRequested) {
        line += ", stopped by the caller";
    }
    logEvent(door, line);
}

}  // namespace

// The file's reader looks up for signals and a hang-up as it goes, so a silent search ends in
// time.
void scanListFile(Door& door, TextFile& file, const ListEntry& entry) {
    if (!showHeader(door, file, entry)) return;
    endLine(door);
    const std::optional<FirstData> first = skipPreamble(file, entry);
    // A stop answered at the blank line's prompt ends the search at the first data line, which
    // is neither tested nor shown.
    if (!first || door.term.stopRequested) return;
    DataScan scan(door, entry);
    LineRun run = first->run;
    for (std::size_t from = first->from; scan.showMatches(run, from); from = 0) {
        run = file.readRun();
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
    door.search.waitedForCaller = {};
    try {
        scanListFile(door, *file, door.config.lists[door.search.selectedList]);
    } catch (const DoorError& error) {
        if (logKept(door)) logSearch(door, door.host.clock.steadyNow() - started, true);
        if (error.code != errorCode::deviceIoError) throw;
        // A list that fails under the reader (a bad sector, a share gone away) is one the caller
        // cannot have, as if it had not opened; the session goes on at the list menu.
        logEvent(door, listInWords(door) + " failed while it was read: " + describeError(error));
        file.reset();
        showListFailed(door);
        return SearchOutcome::openFailed;
    } catch (...) {
        // Whatever way out ends the search, the sysop sees how far it got.
        if (logKept(door)) logSearch(door, door.host.clock.steadyNow() - started, true);
        throw;
    }
    file.reset();
    if (logKept(door)) logSearch(door, door.host.clock.steadyNow() - started, false);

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
