// runSearch over a fuzzed list, search mode, columns, header count, start mark and page length
// (the paging prompt answered from fuzzed keys, S among them), with a local screen and headless,
// checked byte for byte against a plain line-by-line reference of the search rules. The
// reference splits the file the simple way (a byte-order mark as its first three bytes skipped,
// NUL bytes dropped, character 26 ends the file, a line ends at CR LF, CR or LF) and tests each data line as the rules say, so a quick filter or a block
// scan that drops a real match or adds a false one shows as a difference in what the caller is
// sent.
//
// Input, as FuzzedDataProvider takes it: the mode, the header lines, the two columns, the page
// length and the padding's place from its end; the search text, the start mark, the caller's
// keys, the padding's filler and then the list file from its start.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fakes/fake_host.h"
#include "fuzz_dir.h"
#include "records/door.h"
#include "search/list_scan.h"
#include "ascii/letter_case.h"

namespace {

// The reference and the padding are not what is fuzzed: without coverage hooks in their byte
// loops, a padded input costs a fraction of the time.
#define UNTRACED __attribute__((no_sanitize("coverage")))

constexpr std::string_view endOfSearchText = "  End of search - [SPACE BAR] for menu";
constexpr std::string_view noMatchesText = "  No matches found - [SPACE BAR] for menu";

// The lines of the file, as views into `bytes`, which receives the file without a leading
// byte-order mark, without its NULs and without what follows a character 26.
UNTRACED std::vector<std::string_view> referenceLines(std::string_view file, std::string& bytes) {
    if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    bytes.clear();
    for (char c : file) {
        if (c == 26) break;
        if (c != 0) bytes += c;
    }
    std::vector<std::string_view> lines;
    const std::string_view all = bytes;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(all.substr(start, i - start));
        if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < all.size()) lines.push_back(all.substr(start));  // the last line needs no line end
    return lines;
}

// An empty text stands in every text but an empty one.
UNTRACED bool contains(std::string_view text, std::string_view part) {
    return part.empty() ? !text.empty() : text.find(part) != std::string_view::npos;
}

UNTRACED bool lineMatches(std::string_view line, SearchMode mode, const std::string& text, const ListEntry& entry) {
    switch (mode) {
        case SearchMode::areaCode: {
            if (entry.areaColumn < 1) return false;
            const auto start = static_cast<std::size_t>(entry.areaColumn - 1);
            return start <= line.size() && line.substr(start, 3) == text;
        }
        case SearchMode::state: {
            const int column = entry.stateColumn < 2 ? 2 : entry.stateColumn;
            const auto start = static_cast<std::size_t>(column - 2);
            return start < line.size() && contains(std::string_view(line).substr(start), text);
        }
        case SearchMode::keyWord: {
            std::string upper(line);
            upperCaseInPlace(upper);
            return contains(upper, text);
        }
        case SearchMode::undecided: break;
    }
    return false;
}

constexpr std::string_view pagingPrompt = " [C]ontinue, [S]top, [N]onstop: ";

// A remote caller without colour as the rules of output, paging and the search see it: every
// line end is counted, a full page asks the paging prompt, whose answer comes from the keys.
class ReferenceCaller {
public:
    ReferenceCaller(std::int32_t pageLength, std::string_view keys) : pageLength_(pageLength), keys_(keys) {}

    std::string sent;
    bool stopRequested = false;
    bool keysRanOut = false;

    UNTRACED void putLine(std::string_view text) {
        sent += text;
        endLine();
    }
    UNTRACED void endLine() {
        sent += "\r\n";
        if (pageLength_ == 0) return;
        ++lineCount_;
        if (nonstop_) lineCount_ = 0;
        if (lineCount_ > pageLength_) morePrompt();
    }
    void resetLineCount() { lineCount_ = 0; }
    UNTRACED void erase(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) sent += "\b \b";
    }
    // The space bar at the end of a search; every other key is dropped unseen.
    UNTRACED void waitForSpace() {
        while (!keysRanOut && nextKey() != ' ') {
        }
    }

private:
    UNTRACED char nextKey() {
        if (next_ == keys_.size()) {
            keysRanOut = true;
            return 0;
        }
        return keys_[next_++];
    }
    UNTRACED void morePrompt() {
        sent += pagingPrompt;
        char key = nextKey();
        if (keysRanOut) throw ScriptExhausted{};
        if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 32);
        if (key != '\r') sent += key;
        nonstop_ = key == 'N';
        if (key == 'S') stopRequested = true;
        lineCount_ = 0;
        erase(pagingPrompt.size() + (key == '\r' ? 0 : 1));
    }

    std::int32_t pageLength_;
    std::int32_t lineCount_ = 0;
    bool nonstop_ = false;
    std::string_view keys_;
    std::size_t next_ = 0;
};

// What the caller receives from one search; ScriptExhausted where the door would wait for a key
// the script does not hold.
UNTRACED std::string referenceSearch(std::string_view file, SearchMode mode, const std::string& text, const ListEntry& entry,
                            ReferenceCaller& caller) {
    std::string bytes;
    const std::vector<std::string_view> lines = referenceLines(file, bytes);
    std::size_t next = 0;
    caller.endLine();
    caller.resetLineCount();
    bool found = false;
    bool ended = false;
    for (int shown = 0; shown < entry.headerLines && !ended; ++shown) {
        if (next == lines.size()) {
            ended = true;
            break;
        }
        caller.putLine(lines[next++]);
        if (caller.stopRequested) break;
    }
    if (!ended && !caller.stopRequested) {
        caller.endLine();
        bool inData = false;
        while (next < lines.size() && !inData) inData = contains(lines[next++], entry.startMark);
        for (; inData && next < lines.size(); ++next) {
            const std::string_view line = lines[next];
            if (caller.stopRequested) break;  // the line just read is neither tested nor shown
            if (line.empty() || !lineMatches(line, mode, text, entry)) continue;
            found = true;
            caller.putLine(line);
        }
    }
    caller.stopRequested = false;
    caller.endLine();
    const std::string_view message = found ? endOfSearchText : noMatchesText;
    caller.sent += message;
    caller.waitForSpace();
    if (caller.keysRanOut) throw ScriptExhausted{};
    caller.erase(message.size() + 1);
    return caller.sent;
}

// One input in 32 is padded. Decided where the fuzzer's comparison hooks do not see it, so that
// it is not steered towards the slow inputs.
UNTRACED bool rarely(std::uint8_t choice) { return choice % 32 == 0; }

// Inserts at `at` as many copies of `filler` as bring what followed to `nearEnd` bytes from the
// end of the first 256 KiB block.
UNTRACED void pad(std::string& file, std::size_t at, int nearEnd, std::string padding) {
    const auto length = static_cast<std::size_t>(std::max<long>(0, 256 * 1024 - static_cast<long>(at) + nearEnd));
    while (padding.size() < length) padding += padding;
    padding.resize(length);
    file.insert(at, padding);
}

// Control bytes made visible, for the report of a difference.
std::string visible(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

// What a crash means: the reference's bytes and the door's around their first difference.
void reportDifference(std::string_view wanted, std::string_view sent) {
    std::size_t same = 0;
    while (same < wanted.size() && same < sent.size() && wanted[same] == sent[same]) ++same;
    const std::size_t from = same > 80 ? same - 80 : 0;
    std::fprintf(stderr, "runSearch sent %zu bytes, the rules %zu; the first difference at byte %zu\n", sent.size(),
                 wanted.size(), same);
    std::fprintf(stderr, "rules: %s\ndoor:  %s\n", visible(wanted.substr(from, 240)).c_str(),
                 visible(sent.substr(from, 240)).c_str());
}

// The search text as the prompts hand it over: three characters for an area code, a blank and
// two upper-cased characters for a state, an upper-cased word of at least one character.
std::string promptedText(SearchMode mode, std::string typed) {
    upperCaseInPlace(typed);
    switch (mode) {
        case SearchMode::areaCode: typed.resize(3, '0'); return typed;
        case SearchMode::state: typed.resize(2, 'A'); return ' ' + typed;
        default: break;
    }
    if (typed.empty()) typed = "A";
    return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static constexpr SearchMode modes[] = {SearchMode::areaCode, SearchMode::state, SearchMode::keyWord};
    const SearchMode mode = modes[in.ConsumeIntegralInRange(0, 2)];
    ListEntry entry;
    entry.headerLines = in.ConsumeIntegralInRange<std::int16_t>(-1, 4);
    entry.areaColumn = in.ConsumeIntegralInRange<std::int16_t>(-1, 40);
    entry.stateColumn = in.ConsumeIntegralInRange<std::int16_t>(-1, 40);
    const std::string text = promptedText(mode, in.ConsumeRandomLengthString(12));
    entry.startMark = in.ConsumeRandomLengthString(8);
    entry.listFile = "LIST.TXT";
    // Paging off, or a short page whose prompts the caller answers from a few fuzzed keys.
    const auto pageLength = in.ConsumeIntegralInRange<std::int32_t>(0, 6);
    std::string keys;
    for (char c : in.ConsumeRandomLengthString(16)) keys += "CSNcsn\rx "[static_cast<unsigned char>(c) % 9];
    keys += ' ';
    // A list is read in blocks of 256 KiB: some inputs are padded out so that the fuzzed bytes
    // straddle the first block's end, with a filler made of a few fuzzed bytes over and over.
    const bool padded = rarely(in.ConsumeIntegral<std::uint8_t>());
    const auto splitAt = in.ConsumeIntegral<std::uint16_t>();
    const int nearEnd = in.ConsumeIntegralInRange(-64, 64);
    const std::string filler = in.ConsumeRandomLengthString(4);
    std::string file = in.ConsumeRemainingBytesAsString();
    if (padded) pad(file, splitAt % (file.size() + 1), nearEnd, filler.empty() ? "\r\n" : filler);

    const FuzzDir& dir = FuzzDir::get();
    dir.write("LIST.TXT", file);
    static const bool driveSet = ::setenv("ZANDROFT_DRIVE_F", dir.path().c_str(), 1) == 0;
    if (!driveSet) std::abort();
    ReferenceCaller reference(pageLength, keys);
    std::string expected;
    bool referenceRanOut = false;
    try {
        expected = referenceSearch(file, mode, text, entry, reference);
    } catch (const ScriptExhausted&) {
        referenceRanOut = true;
    }
    const std::string& wanted = referenceRanOut ? reference.sent : expected;
    // With a local screen and without one: headless, the door may send lines as the file holds them.
    for (bool headless : {false, true}) {
        TestDoor t;
        t.makeRemote(false);
        t.view.headless = headless;
        t.door.config.listCount = 1;
        t.door.config.listPath = "F:\\";
        t.door.config.lists[1] = entry;
        t.door.search.selectedList = 1;
        t.door.search.searchFile = entry.listFile;
        t.door.search.searchMode = mode;
        t.door.search.searchText = text;
        t.door.caller.pageLength = pageLength;
        t.serial.feed(keys);
        bool doorRanOut = false;
        try {
            if (runSearch(t.door) != SearchOutcome::finished) std::abort();
        } catch (const ScriptExhausted&) {
            doorRanOut = true;
        }
        if (doorRanOut != referenceRanOut || t.serial.sent != wanted) {
            if (headless) std::fprintf(stderr, "headless: ");
            reportDifference(wanted, t.serial.sent);
            std::abort();
        }
    }
    return 0;
}
