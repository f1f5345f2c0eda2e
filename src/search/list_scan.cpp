#include "search/list_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/clock.h"
#include "records/door.h"
#include "records/door_error.h"
#include "search/text_finder.h"
#include "search/list_files.h"
#include "search/start_mark.h"
#include "terminal/input.h"
#include "terminal/output.h"
#include "text/line_bytes.h"
#include "text/text_file.h"

namespace {

constexpr std::string_view endOfSearchText = "  End of search - [SPACE BAR] for menu";
constexpr std::string_view noMatchesText = "  No matches found - [SPACE BAR] for menu";
constexpr std::size_t npos = std::string_view::npos;

bool holdsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != npos; }

// Shows the data lines of one run that match the request. A run is whole lines straight from the
// list file's buffer (TextFile::readLineRun), so no line is copied to be tested. Where it can, the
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
          byHits_(byHitsFits()),
          atOnce_(linesGoAtOnce(door)),
          prefix_(cyanPrefix(door)),
          asIs_(atOnce_ && prefix_.empty()) {}
    DataScan(const DataScan&) = delete;
    DataScan& operator=(const DataScan&) = delete;

    // The next run for showMatches. Where the last line looked at held the key word and the
    // next are likely to, the lines in the reader's view are only shown at first: the stretch of
    // them that holds the word is taken in the pass that also watches for NUL and character 26,
    // and they are read as they stand when none is among them. Otherwise the reader gives them
    // as it must, dropping NULs and ending at the 26, and they are looked at again.
    std::string_view nextRun(TextFile& file) {
        if (!(byHits_ && denseLines_ && asIs_)) return file.readLineRun();
        const std::string_view shown = file.peekLineRun();
        if (shown.empty()) return file.readLineRun();
        const TextFinder::Stretch stretch = finder_.crLfLinesHolding(shown, 0);
        const char* const end = shown.data() + shown.size();
        if (stretch.nulOrEof || lineBytes::findNulOrEnd(shown.data() + stretch.looked, end) != end) {
            return file.readLineRun();
        }
        file.takePeekedRun();
        shownStretch_ = stretch;
        return shown;
    }

    // False once the caller has asked to stop.
    bool showMatches(std::string_view run) {
        const bool goOn = byHits_ ? showLinesByHits(run) : showLinesOneByOne(run);
        shownStretch_.reset();
        // Before the next read, which may end the run and look for a signal: what the run showed
        // has reached the kit, as if sent line by line.
        sendHeld(run);
        return goOn;
    }

private:
    // A hit decides a line when the text is not empty and holds no line end (it then lies within
    // one line), and, for the area code, fills the three columns (a shorter piece is a line end).
    bool byHitsFits() const {
        if (text_.empty() || holdsLineEnd(text_)) return false;
        if (mode_ == SearchMode::areaCode) return entry_.areaColumn >= 1 && text_.size() == 3;
        return mode_ == SearchMode::keyWord || mode_ == SearchMode::state;
    }

    bool showLinesByHits(std::string_view run) {
        std::size_t lineFrom = 0;  // where the line holding the latest hit starts
        std::size_t checked = 0;   // no line end in [lineFrom, checked)
        for (std::size_t at = 0; at < run.size();) {
            // Where the key word filled the last line it will likely fill the next: the lines
            // after it are looked at on their own, in one pass each, until one does not hold it;
            // a stretch of them that goes as the run holds them is taken in one call.
            if (denseLines_) {
                if (asIs_ && gathered_.empty()) {
                    at = lineFrom = checked = holdStretch(run, at);
                    if (at == run.size()) break;
                }
                const TextFinder::LineLook look = finder_.lookAtLine(run, at);
                if (look.hit != npos && !show(run, at, look.end)) return false;
                denseLines_ = look.hit != npos;
                at = lineFrom = checked = lineBytes::afterLineEnd(run, look.end);
                continue;
            }
            const std::size_t hit = finder_.find(run, at);
            if (hit == npos) return true;
            const std::size_t lastEnd = lineBytes::findLastLineEnd(run, checked, hit);
            if (lastEnd != npos) lineFrom = lastEnd + 1;
            checked = hit;
            const std::size_t column = hit - lineFrom;  // 0 for the line's first character
            if (hitMatches(column)) {
                const std::size_t end = lineBytes::findLineEnd(run, hit + text_.size());
                if (!show(run, lineFrom, end)) return false;
                at = lineFrom = checked = lineBytes::afterLineEnd(run, end);
                denseLines_ = mode_ == SearchMode::keyWord;
            } else {
                at = nextTry(hit, lineFrom, column);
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

    bool showLinesOneByOne(std::string_view run) {
        for (std::size_t at = 0; at < run.size();) {
            const std::size_t end = lineBytes::findLineEnd(run, at);
            const std::string_view line = run.substr(at, end - at);
            if (!line.empty() && matches(line) && !show(run, at, end)) return false;
            at = lineBytes::afterLineEnd(run, end);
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

    // The line [from, end) of the run, whose line end starts at `end`.
    bool show(std::string_view run, std::size_t from, std::size_t end) {
        door_.search.matchFound = true;
        ++door_.search.matchingLines;
        if (asIs_ && endsInCrLf(run, end)) {
            // The caller gets the line as the run holds it, with its CR LF.
            hold(run, from, end + 2);
            return true;
        }
        return showApart(run, from, end);
    }

    // [from, to) of the run, lines that go as the run holds them, joins the stretch held: at its
    // end where it follows it (most often, when every line matches), or as a new stretch once
    // what was held has gone.
    void hold(std::string_view run, std::size_t from, std::size_t to) {
        if (heldTo_ != from || !gathered_.empty()) {
            sendHeld(run);
            heldFrom_ = from;
        }
        heldTo_ = to;
    }

    // The matching lines from `from` on that go as the run holds them, taken into the stretch
    // held in one step; where the first line that does not starts.
    std::size_t holdStretch(std::string_view run, std::size_t from) {
        // At the start of a run nextRun has taken a stretch of already, that one.
        const TextFinder::Stretch stretch =
            from == 0 && shownStretch_ ? *shownStretch_ : finder_.crLfLinesHolding(run, from);
        shownStretch_.reset();
        if (stretch.lines == 0) return from;
        door_.search.matchFound = true;
        door_.search.matchingLines += static_cast<std::int64_t>(stretch.lines);
        hold(run, from, stretch.end);
        return stretch.end;
    }

    static bool endsInCrLf(std::string_view run, std::size_t end) {
        return end + 1 < run.size() && run[end] == '\r' && run[end + 1] == '\n';
    }

    bool showApart(std::string_view run, std::size_t from, std::size_t end) {
        const std::string_view line = run.substr(from, end - from);
        if (atOnce_) {
            if (line.size() <= gatheredLineLimit) {
                if (heldFrom_ != heldTo_) sendHeld(run);
                ((gathered_ += prefix_) += line) += "\r\n";
                return true;
            }
            sendHeld(run);
        }
        setCyan(door_);
        putLine(door_, line);
        return !door_.term.stopRequested;
    }

    // What is held goes to the caller in one text, as putLine would send it line by line: a
    // stretch of the run, or the lines gathered (only one of the two holds anything).
    void sendHeld(std::string_view run) {
        if (heldFrom_ != heldTo_) {
            const std::string_view lines = run.substr(heldFrom_, heldTo_ - heldFrom_);
            heldFrom_ = heldTo_ = 0;
            putLinesAtOnce(door_, lines);
        }
        if (!gathered_.empty()) {
            putLinesAtOnce(door_, gathered_);
            gathered_.clear();
        }
    }

    Door& door_;
    SearchMode mode_;
    std::string text_;
    const ListEntry& entry_;
    std::size_t stateOffset_;  // the state is looked for from here on in a line
    TextFinder finder_;
    bool byHits_;
    // Where lines go at once, matching lines are held until the run's end rather than sent one
    // by one: those that reach the caller exactly as the run holds them as [heldFrom_, heldTo_)
    // of the run while they follow each other, others gathered as putLine sends them.
    bool atOnce_;
    std::string prefix_;
    bool asIs_;  // lines ending in CR LF go as the run holds them
    bool denseLines_ = false;  // the last key-word line looked at held the word
    std::size_t heldFrom_ = 0;
    std::size_t heldTo_ = 0;
    std::string gathered_;
    std::optional<TextFinder::Stretch> shownStretch_;  // of the run nextRun gave, from its start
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

// The state is searched with a leading blank that the caller never typed.
std::string_view searchTextInWords(const SearchState& search) {
    std::string_view text = search.searchText;
    if (search.searchMode == SearchMode::state && text.starts_with(' ')) text.remove_prefix(1);
    return text;
}

// A search cut short by a hang-up, a signal or an error is logged too, before the way out.
void logSearch(Door& door, std::chrono::steady_clock::duration took, bool cutShort) {
    const SearchState& search = door.search;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", std::chrono::duration<double>(took).count());
    std::string line = "search of " + listInWords(door) + " (" + listHostPath(door) + "), " +
                       std::string(modeInWords(search.searchMode)) + " \"" + std::string(searchTextInWords(search)) +
                       "\": " + std::to_string(search.matchingLines) + " matching line(s) in " + seconds + " s";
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
    const std::optional<std::string_view> first = skipPreamble(file, entry);
    // A stop answered at the blank line's prompt ends the search at the first data line, which
    // is neither tested nor shown.
    if (!first || door.term.stopRequested) return;
    DataScan scan(door, entry);
    for (std::string_view run = *first; scan.showMatches(run);) {
        run = scan.nextRun(file);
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
    try {
        scanListFile(door, *file, door.config.lists[door.search.selectedList]);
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
