#include "search/list_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "fakes/scoped_env.h"
#include "fakes/seeded_random.h"
#include "fakes/temp_dir.h"
#include "text/text_file.h"

namespace {

constexpr const char* endOfSearch = "  End of search - [SPACE BAR] for menu";
constexpr const char* noMatches = "  No matches found - [SPACE BAR] for menu";

// A board line as real lists lay them out: the area code at column 1, the state at column 53.
constexpr int stateColumn = 53;
std::string board(std::string phone, std::string name, std::string city, std::string state,
                  std::string modem = "V32") {
    phone.resize(14, ' ');
    name.resize(22, ' ');
    city.resize(16, ' ');
    return phone + name + city + state + "  " + modem;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

std::string erased(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += "\b \b";
    return out;
}

// What the caller receives after the last shown line: the blank line, the message, its erasure.
std::string ending(bool found) {
    std::string message = found ? endOfSearch : noMatches;
    return "\r\n" + message + erased(message.size() + 1);
}

// Every test runs in a fresh directory of its own, holding the one list file TEST.LST.
class ListScan : public ::testing::Test {
protected:
    void SetUp() override {
        inDir_.emplace(dir_.root());
        fresh();
    }
    // A new remote session without colour, list 1 selected; the table tests take one per case.
    void fresh() {
        owned_ = std::make_unique<TestDoor>();
        t = owned_.get();
        t->makeRemote(false);
        t->door.config.listCount = 1;
        t->door.config.lists[1] = ListEntry{"Test list", "TEST.LST", 0, "", 1, stateColumn};
        t->door.search.selectedList = 1;
        t->door.search.searchFile = "TEST.LST";
    }

    void writeList(const std::string& bytes) {
        std::ofstream out(dir_.path("TEST.LST"), std::ios::binary);
        out << bytes;
    }
    ListEntry& entry() { return t->door.config.lists[1]; }

    // Runs one search; the caller answers the end message with `keys`.
    std::string search(SearchMode mode, const std::string& text, const std::string& keys = " ") {
        t->door.search.searchMode = mode;
        t->door.search.searchText = text;
        t->serial.feed(keys);
        EXPECT_EQ(runSearch(t->door), SearchOutcome::finished);
        return t->serial.sent;
    }

    std::unique_ptr<TestDoor> owned_;
    TestDoor* t = nullptr;
    TempDir dir_;
    std::optional<ScopedCwd> inDir_;  // left before the directory goes
};

// Two header lines (the second empty), a preamble ending at the mark line, then the boards.
const std::string sampleList = crlf({
    "  BOARDS OF THE WEST - modem list",
    "",
    "Legend: 213 = Los Angeles, modem types below",
    "AC/Phone      BBS Name              City            ST  Modem",
    "------------||--------------------||--------------||--||-----",
    board("201-555-0101", "Dragon's Cave", "Caldwell", "NJ"),
    "",
    board("213-555-0102", "Modem Madness", "Los Angeles", "CA", "HST"),
    board("415-213-0103", "The Byte Line", "CARSON CITY", "NV", "CAT"),
    board("702-555-0104", "Lower Case Land", "Reno", "ca"),
    board("916-555-0105", "MODEM master", "Sacramento", "CA"),
    board("808-555-0106", "BBS at start", "Honolulu", "HI"),
});

struct SampleCase {
    const char* what;
    SearchMode mode;
    std::string text;
    std::vector<std::string> matches;
};

TEST_F(ListScan, ShowsHeaderAndEveryMatchingDataLineAsRead) {
    const std::vector<SampleCase> cases = {
        {"key word in any case, preamble ignored", SearchMode::keyWord, "MODEM",
         {board("213-555-0102", "Modem Madness", "Los Angeles", "CA", "HST"),
          board("916-555-0105", "MODEM master", "Sacramento", "CA")}},
        {"key word with a leading blank", SearchMode::keyWord, " BBS",
         {board("808-555-0106", "BBS at start", "Honolulu", "HI")}},
        {"area code only at its column", SearchMode::areaCode, "213",
         {board("213-555-0102", "Modem Madness", "Los Angeles", "CA", "HST")}},
        {"state from its column on, exact case, later words too", SearchMode::state, " CA",
         {board("213-555-0102", "Modem Madness", "Los Angeles", "CA", "HST"),
          board("415-213-0103", "The Byte Line", "CARSON CITY", "NV", "CAT"),
          board("916-555-0105", "MODEM master", "Sacramento", "CA")}},
        {"nothing found", SearchMode::keyWord, "ZEBRA", {}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeList(sampleList);
        entry().headerLines = 2;
        entry().startMark = "||";
        std::vector<std::string> body = {"  BOARDS OF THE WEST - modem list", "", ""};
        body.insert(body.end(), c.matches.begin(), c.matches.end());
        EXPECT_EQ(search(c.mode, c.text), "\r\n" + crlf(body) + ending(!c.matches.empty()));
        EXPECT_FALSE(t->door.search.matchFound);
    }
}

struct LayoutCase {
    const char* what;
    std::string file;
    int headerLines;
    std::string startMark;
    SearchMode mode;
    std::string text;
    std::vector<std::string> shown;  // header lines, the blank line below them, the matches
    bool found;
};

TEST_F(ListScan, HeaderPreambleAndDataBoundaries) {
    const std::vector<LayoutCase> cases = {
        {"empty mark skips the empty lines and the first non-empty one", crlf({"", "", "x1", "x2", "x3"}),
         0, "", SearchMode::keyWord, "X", {"", "x2", "x3"}, true},
        {"mark never found: no data line is tested", crlf({"H", "x1", "x2"}), 1, "START",
         SearchMode::keyWord, "X", {"H", ""}, false},
        {"mark compared with exact case", crlf({"start", "x1", "START", "x2"}), 0, "START",
         SearchMode::keyWord, "X", {"", "x2"}, true},
        {"mark line itself is neither shown nor tested", crlf({"x START", "x1"}), 0, "START",
         SearchMode::keyWord, "X", {"", "x1"}, true},
        {"header longer than the file: no blank line follows", crlf({"H1", "H2"}), 5, "",
         SearchMode::keyWord, "H", {"H1", "H2"}, false},
        {"header lines shown even when empty and nothing matches", crlf({"", "", "-", "x"}), 2, "",
         SearchMode::keyWord, "ZZ", {"", "", ""}, false},
        {"negative header count shows no header", crlf({"-", "x"}), -3, "", SearchMode::keyWord, "X",
         {"", "x"}, true},
        {"area code: a line ending before the three characters cannot match",
         crlf({"-", "21", "213", "2134"}), 0, "", SearchMode::areaCode, "213", {"", "213", "2134"}, true},
        {"state at the very start of a line has no blank before it",
         crlf({"-", "CA first", "x CA", "xCA"}), 0, "", SearchMode::state, " CA", {"", "x CA"}, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeList(c.file);
        entry().headerLines = static_cast<std::int16_t>(c.headerLines);
        entry().startMark = c.startMark;
        entry().stateColumn = 1;
        EXPECT_EQ(search(c.mode, c.text), "\r\n" + crlf(c.shown) + ending(c.found));
    }
}

TEST_F(ListScan, ColumnsCountFromOne) {
    writeList(crlf({"-", "ab213", "a213x", "x NJ", "xx NJ", "xxx NJ"}));
    entry().areaColumn = 3;
    EXPECT_EQ(search(SearchMode::areaCode, "213"), "\r\n" + crlf({"", "ab213"}) + ending(true));

    // State column 4: the search starts at column 3, so the blank may stand there but not before.
    t->serial.sent.clear();
    entry().stateColumn = 4;
    EXPECT_EQ(search(SearchMode::state, " NJ"), "\r\n" + crlf({"", "xx NJ", "xxx NJ"}) + ending(true));
}

TEST_F(ListScan, KeyWordUpperCasesOnlyAsciiLetters) {
    // 0x82 is e-acute and 0x90 its capital in code page 437: they are different bytes to the search.
    writeList(crlf({"-", "le caf\x82 bbs", "LE CAF\x90 BBS", "Le Caf\x82 BBS"}));
    EXPECT_EQ(search(SearchMode::keyWord, "CAF\x82"),
              "\r\n" + crlf({"", "le caf\x82 bbs", "Le Caf\x82 BBS"}) + ending(true));
}

TEST_F(ListScan, FindsAKeyWordAtTheEndOfAVeryLongLine) {
    std::string longLine(3 << 20, 'x');
    longLine += "needle";
    writeList(crlf({"-", longLine, "short"}));
    std::string sent = search(SearchMode::keyWord, "NEEDLE");
    EXPECT_EQ(sent, "\r\n" + crlf({"", longLine}) + ending(true));
}

TEST_F(ListScan, OnlyTheSpaceBarEndsTheWaitAndNothingElseIsShown) {
    writeList(crlf({"-", "x"}));
    std::string sent = search(SearchMode::keyWord, "X", "aq\r\x1b ");
    EXPECT_EQ(sent, "\r\n" + crlf({"", "x"}) + ending(true));
    EXPECT_TRUE(t->serial.incoming.empty());
}

TEST_F(ListScan, StopAtThePagingPromptEndsTheSearchWithoutShowingMore) {
    writeList(crlf({"H", "-", "x1", "x2", "x3", "x4"}));
    entry().headerLines = 1;
    t->door.caller.pageLength = 3;
    // Line ends counted: H, the blank line, x1, then x2 is the fourth and brings the prompt.
    std::string sent = search(SearchMode::keyWord, "X", "s ");
    std::string prompt = " [C]ontinue, [S]top, [N]onstop: ";
    EXPECT_EQ(sent, "\r\n" + crlf({"H", "", "x1", "x2"}) + prompt + "S" + erased(prompt.size() + 1) +
                        ending(true));
    EXPECT_FALSE(t->door.term.stopRequested);
}

TEST_F(ListScan, StopDuringTheHeaderEndsBeforeThePreamble) {
    writeList(crlf({"H1", "H2", "H3", "-", "x"}));
    entry().headerLines = 3;
    t->door.caller.pageLength = 1;
    std::string sent = search(SearchMode::keyWord, "X", "S ");
    std::string prompt = " [C]ontinue, [S]top, [N]onstop: ";
    EXPECT_EQ(sent, "\r\n" + crlf({"H1", "H2"}) + prompt + "S" + erased(prompt.size() + 1) + ending(false));
}

// The blank line under the header can bring the paging prompt too: a stop there ends the search
// at the first data line, which is neither tested nor shown, in every mode.
TEST_F(ListScan, StopAtThePromptOfTheBlankLineShowsNoDataLine) {
    struct Case {
        SearchMode mode;
        const char* text;
    };
    for (const Case& c : {Case{SearchMode::keyWord, "X1"}, Case{SearchMode::areaCode, "x11"},
                          Case{SearchMode::state, " x1"}}) {
        fresh();
        writeList(crlf({"H", "-", "x11 x1", "x12 x1"}));
        entry().headerLines = 1;
        entry().stateColumn = 2;
        t->door.caller.pageLength = 1;
        // Line ends counted: H, then the blank line is the second and brings the prompt.
        const std::string prompt = " [C]ontinue, [S]top, [N]onstop: ";
        EXPECT_EQ(search(c.mode, c.text, "s "),
                  "\r\n" + crlf({"H", ""}) + prompt + "S" + erased(prompt.size() + 1) + ending(false))
            << c.text;
    }
}

TEST_F(ListScan, StopLeftFromBeforeEndsTheNextSearchAfterOneHeaderLine) {
    writeList(crlf({"H1", "H2", "-", "x"}));
    t->door.term.stopRequested = true;
    entry().headerLines = 2;
    EXPECT_EQ(search(SearchMode::keyWord, "X"), "\r\n" + crlf({"H1"}) + ending(false));
    EXPECT_FALSE(t->door.term.stopRequested);

    // Without header lines it ends before the preamble, with no blank line.
    t->serial.sent.clear();
    t->door.term.stopRequested = true;
    entry().headerLines = 0;
    EXPECT_EQ(search(SearchMode::keyWord, "X"), "\r\n" + ending(false));
}

TEST_F(ListScan, ColourSequencesPrecedeEachShownTextButNotTheLineEnds) {
    t->makeRemote(true);
    writeList(crlf({"H", "-", "x"}));
    entry().headerLines = 1;
    const std::string cyan = "\x1b[1;36;40m";
    const std::string green = "\x1b[1;32;40m";
    std::string message = endOfSearch;
    EXPECT_EQ(search(SearchMode::keyWord, "X"), "\r\n" + cyan + "H\r\n\r\n" + cyan + "x\r\n\r\n" + green +
                                                   message + erased(message.size() + 1));
}

TEST_F(ListScan, LocalConsoleShowsTheSameSearch) {
    t->door.term.commPort = 0;
    writeList(crlf({"H", "-", "x1", "y", "x2"}));
    entry().headerLines = 1;
    t->keyboard.type(" ");
    t->door.search.searchMode = SearchMode::keyWord;
    t->door.search.searchText = "X";
    ASSERT_EQ(runSearch(t->door), SearchOutcome::finished);
    EXPECT_EQ(t->screen(), "\nH\n\nx1\nx2");
    EXPECT_TRUE(t->serial.sent.empty());
}

struct Request {
    SearchMode mode;
    std::string text;
};

// What the scan must send, worked out line by line from the exact line reader: the header, the
// blank line under it, then the data lines after the mark line that match, each after the colour
// sequence and with CR LF.
std::string expectedScan(const std::string& path, const ListEntry& e, SearchMode mode, const std::string& text,
                         const std::string& colour = "") {
    TextFile file(path);
    std::string sent;
    for (int i = 0; i < e.headerLines; ++i) {
        if (file.atEnd()) return sent;
        sent += colour + file.readTextLine() + "\r\n";
    }
    sent += "\r\n";
    for (;;) {
        if (file.atEnd()) return sent;
        const std::string line = file.readTextLine();
        if (e.startMark.empty() ? !line.empty() : line.find(e.startMark) != std::string::npos) break;
    }
    while (!file.atEnd()) {
        const std::string line = file.readTextLine();
        if (line.empty()) continue;
        bool match = false;
        if (mode == SearchMode::areaCode) {
            match = line.substr(std::min<std::size_t>(static_cast<std::size_t>(e.areaColumn - 1), line.size()), 3) == text;
        } else if (mode == SearchMode::state) {
            const auto column = static_cast<std::size_t>(std::max<int>(e.stateColumn, 2));  // column 1 counts as 2
            const std::string from = line.substr(std::min(column - 2, line.size()));
            match = from.find(text) != std::string::npos;
        } else {
            std::string upper = line;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            match = upper.find(text) != std::string::npos;
        }
        if (match) sent += colour + line + "\r\n";
    }
    return sent;
}

// The sessions the scans below run in: with a local screen, lines go one by one; headless, lines
// that follow each other go at once, as the file holds them or gathered after the colour.
struct Session {
    bool headless;
    bool colourOn;
    void apply(TestDoor& t) const {
        t.makeRemote(colourOn);
        t.view.headless = headless;
    }
    std::string colour() const { return colourOn ? "\x1b[1;36;40m" : ""; }
    std::string what() const {
        return std::string(headless ? ", headless" : ", with a screen") + (colourOn ? ", colour" : "");
    }
};
const Session sessions[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// Whatever the size of the blocks the list is read in, a search shows exactly the lines that a
// line-by-line reading shows: lines and words straddling a block end, a CR at the end of a block
// with its LF in the next, NULs and a 26 in a block, a very long line.
TEST_F(ListScan, BlockEndsChangeNothingThatIsShown) {
    const std::string longLine = std::string(70000, 'x') + " modem at the very end";
    const std::string list = "HEAD ONE\r\n\r\nprelude\n--- MARK ---\r\n" + board("201-555-0101", "Modem Cave", "Caldwell", "NJ") +
                             "\r\n\r\n" + board("213-555-0102", std::string("mOdEm Mad\0ness", 14), "Los Angeles", "CA") + "\n" +
                             board("415-555-0103", "No Match", "Carson", "NV") + "\r" + longLine + "\r\n" +
                             board("213-555-0104", "Last MODEM", "Reno", "CA") + "\r\n" +
                             "x CA 213 short\r\n" + board("415-213-0106", "Near CA  213", "CA early", "NV") + "\n" +
                             board("213-555-0107", "Two CA", "San Jose CA", "CA") + "\x1a" + board("213-555-0105", "Never", "X", "CA");
    const std::vector<Request> requests = {
        {SearchMode::keyWord, "MODEM"}, {SearchMode::keyWord, "M"}, {SearchMode::keyWord, "MADNESS"},
        {SearchMode::keyWord, " AT THE VERY END"}, {SearchMode::keyWord, "ZEBRA"}, {SearchMode::areaCode, "213"},
        {SearchMode::state, " CA"},
    };
    writeList(list);
    const std::string path = dir_.path("TEST.LST");
    for (const std::string& mark : {std::string("MARK"), std::string("")}) {
        for (const Request& r : requests) {
            for (std::size_t block : {1, 2, 3, 7, 64, 4096, 1 << 20}) {
                for (const Session& session : sessions) {
                    SCOPED_TRACE("mark \"" + mark + "\", " + r.text + ", blocks of " + std::to_string(block) +
                                 session.what());
                    fresh();
                    session.apply(*t);
                    entry().headerLines = 2;
                    entry().startMark = mark;
                    t->door.search.searchMode = r.mode;
                    t->door.search.searchText = r.text;
                    TextFile file(path, nullptr, block);
                    scanListFile(t->door, file, entry());
                    ASSERT_EQ(t->serial.sent, expectedScan(path, entry(), r.mode, r.text, session.colour()));
                }
            }
        }
    }
}

// Small lists drawn at random, read in small blocks, every mode and column: the scan shows what
// the line-by-line reading shows.
TEST_F(ListScan, RandomListsShowWhatALineByLineReadingShows) {
    SeededRandom random(2024);
    const std::string alphabet("aAbB2 13\r\n\r\n\0", 13);
    const std::vector<std::string> marks = {"", "b", "13"};
    const std::vector<Request> requests = {
        {SearchMode::keyWord, "A"},  {SearchMode::keyWord, "AB"},  {SearchMode::keyWord, "B 1"},
        {SearchMode::keyWord, "3"},  {SearchMode::areaCode, "a13"}, {SearchMode::areaCode, "2 1"},
        {SearchMode::state, " B"},   {SearchMode::state, " a1"},
    };
    const std::string path = dir_.path("TEST.LST");
    int matched = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::string list = random.text(random.below(200), alphabet, '\x1a', 40);
        writeList(list);
        const Request& r = requests[random.below(requests.size())];
        const std::string mark = marks[random.below(marks.size())];
        const auto headerLines = static_cast<std::int16_t>(random.below(3));
        const auto areaAt = static_cast<std::int16_t>(1 + random.below(4));
        const auto stateAt = static_cast<std::int16_t>(1 + random.below(5));
        for (std::size_t block : {1, 3, 16}) {
            for (const Session& session : sessions) {
                std::string shown;
                for (char c : list) shown += c == '\r' ? "<CR>" : c == '\n' ? "<LF>" : c == '\0' ? "<NUL>" : c == '\x1a' ? "<26>" : std::string(1, c);
                SCOPED_TRACE("round " + std::to_string(round) + ", blocks of " + std::to_string(block) + ", \"" + r.text +
                             "\" with columns " + std::to_string(areaAt) + "/" + std::to_string(stateAt) + ", mark \"" + mark +
                             "\", " + std::to_string(headerLines) + " header lines, list " + shown + session.what());
                fresh();
                session.apply(*t);
                entry().headerLines = headerLines;
                entry().startMark = mark;
                entry().areaColumn = areaAt;
                entry().stateColumn = stateAt;
                t->door.search.searchMode = r.mode;
                t->door.search.searchText = r.text;
                TextFile file(path, nullptr, block);
                scanListFile(t->door, file, entry());
                ASSERT_EQ(t->serial.sent, expectedScan(path, entry(), r.mode, r.text, session.colour()));
                if (t->door.search.matchingLines > 0) ++matched;
            }
        }
    }
    EXPECT_GT(matched, 300) << "the draw really exercised matching lines";
}

// A list in which every line holds the word, but for one NUL or 26 somewhere: in the lines a
// stretch takes at once, in the few left after it, at the very end. Every line before a 26 and
// none after it is shown, a NUL dropped, exactly as read line by line.
TEST_F(ListScan, DenseListsShowWhatALineByLineReadingShowsAroundANulOrA26) {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += board("201-555-" + std::to_string(1000 + i), "Modem " + std::to_string(i), "Caldwell", "NJ") + "\r\n";
    const std::string path = dir_.path("TEST.LST");
    for (const char odd : {'\0', '\x1a'}) {
        for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{100}, std::size_t{3000}, std::size_t{9001},
                                     lines.size() - 40, lines.size() - 3, lines.size() - 1}) {
            std::string list = "HEAD\r\n---\r\n" + lines;
            list.insert(11 + at, 1, odd);
            writeList(list);
            for (std::size_t block : {64, 1000, 4096, 1 << 20}) {
                for (const Session& session : sessions) {
                    SCOPED_TRACE(std::string(odd == 0 ? "NUL" : "26") + " at " + std::to_string(at) + ", blocks of " +
                                 std::to_string(block) + session.what());
                    fresh();
                    session.apply(*t);
                    entry().headerLines = 1;
                    entry().startMark = "---";
                    t->door.search.searchMode = SearchMode::keyWord;
                    t->door.search.searchText = "MODEM";
                    TextFile file(path, nullptr, block);
                    scanListFile(t->door, file, entry());
                    ASSERT_EQ(t->serial.sent, expectedScan(path, entry(), SearchMode::keyWord, "MODEM", session.colour()));
                }
            }
        }
    }
}

TEST_F(ListScan, UnopenableFileGoesBackWithoutTheEndMessage) {
    t->door.search.searchFile = "MISSING.LST";
    t->door.search.searchMode = SearchMode::keyWord;
    t->door.search.searchText = "X";
    EXPECT_EQ(runSearch(t->door), SearchOutcome::openFailed);
    EXPECT_TRUE(t->door.search.listUnavailable);
    EXPECT_EQ(t->serial.sent.find("[SPACE BAR]"), std::string::npos);
    EXPECT_EQ(t->serial.sent.rfind("\r\n", 0), 0U);  // the blank line under the prompt came first
}

}  // namespace
