// runSearch over a fuzzed list, search mode, columns, header count and start mark, checked byte
// for byte against a plain line-by-line reference of the search rules. The reference splits the
// file the simple way (NUL bytes dropped, character 26 ends the file, a line ends at CR LF, CR or
// LF) and tests each data line as the rules say, so a quick filter or a block scan that drops a
// real match or adds a false one shows as a difference in what the caller is sent.
//
// Input, as FuzzedDataProvider takes it: the mode, the header lines and the two columns from its
// end; the search text, the start mark and then the list file from its start.
#include <cstddef>
#include <cstdint>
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
#include "text/letter_case.h"

namespace {

constexpr std::string_view endOfSearchText = "  End of search - [SPACE BAR] for menu";
constexpr std::string_view noMatchesText = "  No matches found - [SPACE BAR] for menu";

std::vector<std::string> referenceLines(std::string_view file) {
    std::string bytes;
    for (char c : file) {
        if (c == 26) break;
        if (c != 0) bytes += c;
    }
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // bytes since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}

// An empty text stands in every text but an empty one.
bool contains(std::string_view text, std::string_view part) {
    return part.empty() ? !text.empty() : text.find(part) != std::string_view::npos;
}

bool lineMatches(const std::string& line, SearchMode mode, const std::string& text, const ListEntry& entry) {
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
            std::string upper = line;
            upperCaseInPlace(upper);
            return contains(upper, text);
        }
        case SearchMode::undecided: break;
    }
    return false;
}

// What a remote caller without colour and without paging receives from one search.
std::string referenceSearch(std::string_view file, SearchMode mode, const std::string& text, const ListEntry& entry) {
    const std::vector<std::string> lines = referenceLines(file);
    std::size_t next = 0;
    std::string sent = "\r\n";
    bool found = false;
    bool ended = false;
    for (int shown = 0; shown < entry.headerLines && !ended; ++shown) {
        if (next == lines.size()) ended = true;
        else sent += lines[next++] + "\r\n";
    }
    if (!ended) {
        sent += "\r\n";
        bool inData = false;
        while (next < lines.size() && !inData) inData = contains(lines[next++], entry.startMark);
        for (; inData && next < lines.size(); ++next) {
            const std::string& line = lines[next];
            if (line.empty() || !lineMatches(line, mode, text, entry)) continue;
            found = true;
            sent += line + "\r\n";
        }
    }
    const std::string_view message = found ? endOfSearchText : noMatchesText;
    sent += "\r\n";
    sent += message;
    for (std::size_t i = 0; i <= message.size(); ++i) sent += "\b \b";
    return sent;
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
    const std::string file = in.ConsumeRemainingBytesAsString();

    const FuzzDir& dir = FuzzDir::get();
    dir.write("LIST.TXT", file);
    static const bool driveSet = ::setenv("ZANDROFT_DRIVE_F", dir.path().c_str(), 1) == 0;
    if (!driveSet) std::abort();
    TestDoor t;
    t.makeRemote(false);
    t.door.config.listCount = 1;
    t.door.config.listPath = "F:\\";
    t.door.config.lists[1] = entry;
    t.door.search.selectedList = 1;
    t.door.search.searchFile = entry.listFile;
    t.door.search.searchMode = mode;
    t.door.search.searchText = text;
    t.serial.feed(" ");  // the space bar that ends the search
    if (runSearch(t.door) != SearchOutcome::finished) std::abort();
    if (t.serial.sent != referenceSearch(file, mode, text, entry)) std::abort();
    return 0;
}
