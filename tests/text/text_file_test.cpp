/*
 * Writes small byte strings to temporary files, reads them back through TextFile and compares the
 * lines, line ends, error codes and byte counts with values worked out by hand or by a second way
 * of reading. The same file can be read line by line with atEnd and readTextLine, or in runs with
 * readRun and lineFrom; endedLines turns both into one list, so a single expectation covers both.
 * Many tests pass a tiny block size to force a refill at awkward places. Others hand the file a
 * watch that records each count of input bytes, and can end the read by throwing.
 */
#include "text/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/seeded_random.h"
#include "fakes/temp_dir.h"
#include "records/door_error.h"
#include "records/input_watch.h"

using namespace std::string_literals;

namespace {

// atEnd has to be asked before each read, because readTextLine raises inputPastEnd once no line is
// left. The one string is refilled on each turn and copied into the list.
std::vector<std::string> readAll(const std::string& path) {
    TextFile file(path);
    std::vector<std::string> lines;
    std::string line;
    while (!file.atEnd()) {
        file.readTextLine(line);
        lines.push_back(line);
    }
    return lines;
}

// The bytes come as a view with a length, so NULs inside them reach the file. The lines returned
// are copies that depend on neither the file nor the directory.
std::vector<std::string> linesOf(std::string_view bytes) {
    TempDir dir;
    return readAll(dir.write("T.TXT", bytes));
}

// Gives the code of the DoorError the action throws, or 0 when it throws nothing. An exception of
// another type is not caught here and fails the calling test.
std::int16_t codeOf(const auto& action) {
    try {
        action();
    } catch (const DoorError& e) {
        return e.code;
    }
    return 0;
}

// The texts are std::string because some hold NULs. Such a literal needs the s suffix: without it
// "a\0b" would be cut to "a" at the first NUL.
struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter, so a case appears
// under its label and not as raw control bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class LineSplitting : public testing::TestWithParam<LineCase> {};

TEST_P(LineSplitting, GivesTheLines) {
    EXPECT_EQ(linesOf(GetParam().bytes), GetParam().lines) << GetParam().what;
}

// A CR takes at most one LF with it: in "a\r\n\nb\r\n" the second LF ends an empty line of its
// own, giving "a", "", "b". NULs vanish before that pairing, so CR NUL LF is still one line end. A
// 26 stops everything: in "a\r\x1a\nb" the CR has already ended "a", and "b" is never seen.
// Literals are split after \x1a where a hex digit follows, because the escape would otherwise
// swallow it.
INSTANTIATE_TEST_SUITE_P(
    TextFile, LineSplitting,
    testing::Values(
        LineCase{"empty file", "", {}},
        LineCase{"CR LF line ends", "one\r\ntwo\r\n", {"one", "two"}},
        LineCase{"CR alone ends a line", "one\rtwo\r", {"one", "two"}},
        LineCase{"last line without line end", "one\r\ntwo", {"one", "two"}},
        LineCase{"empty lines", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        LineCase{"a lone CR is one empty line", "\r", {""}},
        LineCase{"only one LF belongs to the line end", "a\r\n\nb\r\n", {"a", "", "b"}},
        LineCase{"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        LineCase{"LF alone ends a line", "a\nb\nc\n", {"a", "b", "c"}},
        LineCase{"a lone LF is one empty line", "\n", {""}},
        LineCase{"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        LineCase{"mixed line ends", "a\nb\r\nc\rd\n\ne", {"a", "b", "c", "d", "", "e"}},
        LineCase{"NUL dropped", "a\0b\0\r\n\0c"s, {"ab", "c"}},
        LineCase{"a file of NULs has no lines", "\0\0\0"s, {}},
        LineCase{"NULs after the last line end add no line", "a\r\n\0\0"s, {"a"}},
        LineCase{"NUL between CR and LF", "a\r\0\nb"s, {"a", "b"}},
        LineCase{"NUL between LF and CR", "a\n\0\rb\r"s, {"a", "", "b"}},
        LineCase{"26 ends the file", "a\r\nb\x1a" "c\r\nd\r\n", {"a", "b"}},
        LineCase{"26 at the start", "\x1a" "abc\r\n", {}},
        LineCase{"26 after a line end", "a\r\n\x1a", {"a"}},
        LineCase{"26 between CR and LF", "a\r\x1a\nb", {"a"}},
        LineCase{"26 right after an LF", "a\n\x1a\rb", {"a"}},
        LineCase{"other bytes kept as they are", "\t\x01\x7f\x80\xb3\xff \r\n", {"\t\x01\x7f\x80\xb3\xff "}}));

// The buffer holds 256 KiB; lines and line ends that straddle a refill must not change.
TEST(TextFile, LinesAcrossBufferRefills) {
    // With one byte less than a block of filler, the next byte is the last of the first block, at
    // offset 262,143, and the one after it opens the second block at 262,144. Each case puts its
    // critical pair across that edge.
    const std::size_t block = 256 * 1024;
    const std::string fill(block - 1, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR at the end of a block, LF at the start of the next", fill + "\r\nnext", {fill, "next"}},
        {"LF at the end of a block, CR at the start of the next", fill + "\n\rmore\r", {fill, "", "more"}},
        {"NULs across the block end between CR and LF", fill + "\r\0\0\nnext"s, {fill, "next"}},
        {"26 first in the next block", fill + "y\x1a" "z", {fill + "y"}},
        {"one line of a megabyte", std::string(4 * block, 'q') + "\r\nlast", {std::string(4 * block, 'q'), "last"}},
        {"NULs sprinkled in a long line",
         [] {
             std::string s;
             // Four bytes go in and three characters should come out: 400,000 bytes, more than one
             // block, make a single line of 300,000 characters. The s suffix keeps the "c" behind
             // the NUL.
             for (int i = 0; i < 100000; ++i) s += "ab\0c"s;
             return s;
         }(),
         {[] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "abc";
             return s;
         }()}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
}

// Equality compares the text and the kind of line end together, so a line with the right text but
// LF reported for CR LF still fails.
struct EndedLine {
    std::string text;
    LineEnd end;
    bool operator==(const EndedLine&) const = default;
};

void PrintTo(const EndedLine& line, std::ostream* os) {
    *os << '"' << line.text << "\" " << static_cast<int>(line.end);
}

// Every line of a file with how it ended, read line by line or in runs.
std::vector<EndedLine> endedLines(TextFile& file, bool runs) {
    std::vector<EndedLine> lines;
    if (!runs) {
        std::string text;
        while (!file.atEnd()) {
            const LineEnd end = file.readTextLine(text);
            lines.push_back({text, end});
        }
        return lines;
    }
    // An empty run is the sign that the file has ended, so the loop needs no call to atEnd.
    for (LineRun run = file.readRun(); !run.empty(); run = file.readRun()) {
        EXPECT_EQ(run.bytes().find_first_of("\0\x1a"s), std::string_view::npos) << "a run holds no NUL and no 26";
        std::size_t at = 0;
        // The body must run once even when the run has no bytes: a copied empty line is a run of
        // zero bytes that is not empty(), and a plain while loop would lose it.
        do {
            const LineRun::Line line = run.lineFrom(at);
            lines.push_back({std::string(run.text(line)), line.end});
            // For a last line whose end lies outside the bytes, next equals the size of the run,
            // which finishes the loop.
            at = line.next;
        } while (at < run.bytes().size());
    }
    return lines;
}

// Reading in runs gives exactly the lines, and the line ends, that reading line by line gives,
// wherever the blocks of the file end: within a line, between a CR and its LF, among NULs, right
// before a 26.
TEST(TextFile, RunsGiveTheSameLinesWhereverBlocksEnd) {
    std::vector<std::string> files = {
        "",
        "one\r\ntwo\r\nthree",
        "a\rb\nc\r\n\r\n\n\rd",
        "line\r\0\0\nnext\r\n"s,
        "ab\0cd\r\nef\0\r\0\ngh\r\n"s,
        "\0\0\0a\r\n\0"s,
        "before\r\nhalf\x1a" "after\r\n",
        "x\r\x1a\ny",
        std::string(100, 'L') + "\r\n" + std::string(37, 'M') + "\n" + std::string(70, 'N'),
        "ends with CR\r",
    };
    // Mixed bytes drawn at random, with the line-shaping bytes often.
    SeededRandom random(99);
    // Four of the seven characters are CR or LF, so empty lines, pairs and reversed pairs turn up
    // often even in short texts.
    const std::string alphabet = "ab\r\n\r\n\0"s;
    for (int i = 0; i < 200; ++i) files.push_back(random.text(random.below(60), alphabet, '\x1a', 20));
    TempDir dir;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string path = dir.write("RUNS.TXT", files[f]);
        // The reference is read line by line with the default buffer of 256 KiB. The longest file
        // written out above is 210 bytes, so no refill splits it, and any difference below comes
        // from the runs or the small blocks.
        std::vector<EndedLine> ended;
        {
            TextFile file(path);
            ended = endedLines(file, false);
        }
        // A block of one byte parts every CR from its LF and every NUL from its neighbours; the
        // sizes in between move the edges to other offsets.
        for (std::size_t block : {1, 2, 3, 5, 16, 64, 4096}) {
            SCOPED_TRACE("file " + std::to_string(f) + ", blocks of " + std::to_string(block) + ", line runs");
            TextFile file(path, nullptr, block);
            ASSERT_EQ(endedLines(file, true), ended);
            EXPECT_TRUE(file.atEnd());
        }
    }
}

// A Windows editor's byte-order mark is skipped only as the file's first three bytes, whether they
// come in one read or one at a time, by lines or in runs; anywhere else, or cut short, the bytes
// are text.
TEST(TextFile, SkipsAByteOrderMarkOnlyAtTheVeryStart) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<EndedLine> lines;
        bool mark;
    };
    // The literals are split after \xBF where the text goes on with B or b, which are hex digits
    // and would join the escape. The mark after a NUL shows that a dropped byte still takes up a
    // position: the mark then starts at offset 1 and is text. A file of just two mark bytes must
    // hand both back once the third fails to come.
    const std::vector<Case> cases = {
        {"mark before the first line", "\xEF\xBB\xBF" "BBSNAME=X\r\nnext\r\n",
         {{"BBSNAME=X", LineEnd::crLf}, {"next", LineEnd::crLf}}, true},
        {"mark alone", "\xEF\xBB\xBF", {}, true},
        {"mark then a line end", "\xEF\xBB\xBF\n", {{"", LineEnd::lf}}, true},
        {"mark then 26", "\xEF\xBB\xBF\x1a" "after", {}, true},
        {"only the first mark", "\xEF\xBB\xBF\xEF\xBB\xBFx", {{"\xEF\xBB\xBFx", LineEnd::none}}, true},
        {"mark cut short", "\xEF\xBBx\r\n", {{"\xEF\xBBx", LineEnd::crLf}}, false},
        {"two bytes of a mark and nothing else", "\xEF\xBB", {{"\xEF\xBB", LineEnd::none}}, false},
        {"mark after a NUL", "\0\xEF\xBB\xBFx"s, {{"\xEF\xBB\xBFx", LineEnd::none}}, false},
        {"mark on the second line", "a\r\n\xEF\xBB\xBF" "b", {{"a", LineEnd::crLf}, {"\xEF\xBB\xBF" "b", LineEnd::none}}, false},
        {"no mark", "plain\n", {{"plain", LineEnd::lf}}, false},
        {"empty file", "", {}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("MARK.TXT", c.bytes);
        for (std::size_t block : {1, 2, 4096}) {
            for (bool runs : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block) + (runs ? ", runs" : ", lines"));
                // Each combination needs a newly opened file, since reading uses it up. Blocks of
                // 1 and 2 bytes spread the three mark bytes over several reads.
                TextFile file(path, nullptr, block);
                EXPECT_EQ(endedLines(file, runs), c.lines);
                EXPECT_EQ(file.startedWithByteOrderMark(), c.mark);
            }
        }
    }
}

// The line around a position of a run, as a search finds it around a hit: its bounds, where the
// next starts and how it ended, also for a last line whose end lies outside the bytes.
TEST(LineRun, GivesTheLineAroundAPosition) {
    // Here at is the position asked about and notBefore the lowest offset the backward search may
    // reach; from, to and next are the expected results, with to just past the text and next just
    // past the line end.
    struct Case {
        const char* what;
        std::string_view bytes;
        LineEnd lastEnd;
        std::size_t at, notBefore;
        std::size_t from, to, next;
        LineEnd end;
    };
    // The cases keep views into this string, so it must outlive them. The line starts at 2 after
    // "x\n" and its 150 characters end at 152, where the CR stands, so the next line would start
    // at 153.
    const std::string longLine = "x\n" + std::string(150, 'y') + "\r";
    // In "ab\ncdef\n" the line really starts at 3, but with notBefore 4 the answer is 4: the
    // caller's bound is taken as the start. For the copied "abc" the line end is not among the
    // bytes, so to and next are both 3 and the kind comes from lastEnd.
    const std::vector<Case> cases = {
        {"the first line", "ab\r\ncd\r\n", LineEnd::none, 1, 0, 0, 2, 4, LineEnd::crLf},
        {"a later line", "ab\r\ncd\r\n", LineEnd::none, 5, 0, 4, 6, 8, LineEnd::crLf},
        {"at the line's start", "ab\ncd\n", LineEnd::none, 3, 0, 3, 5, 6, LineEnd::lf},
        {"a CR alone", "ab\rcd\r", LineEnd::none, 4, 0, 3, 5, 6, LineEnd::cr},
        {"a CR, then an LF line end", "a\r\nb\n", LineEnd::none, 3, 0, 3, 4, 5, LineEnd::lf},
        {"an LF, then a CR", "a\n\rb\r", LineEnd::none, 3, 0, 3, 4, 5, LineEnd::cr},
        {"looked for back only to a known start", "ab\ncdef\n", LineEnd::none, 5, 4, 4, 7, 8, LineEnd::lf},
        {"the file's last line", "ab\ncd", LineEnd::none, 4, 0, 3, 5, 5, LineEnd::none},
        {"a copied line", "abc", LineEnd::crLf, 1, 0, 0, 3, 3, LineEnd::crLf},
        {"a line longer than one look", longLine,
         LineEnd::none, 2, 0, 2, 152, 153, LineEnd::cr},
    };
    for (const Case& c : cases) {
        const LineRun run(c.bytes, c.lastEnd);
        const LineRun::Line line = run.lineHolding(c.at, c.notBefore);
        EXPECT_EQ(line.from, c.from) << c.what;
        EXPECT_EQ(line.to, c.to) << c.what;
        EXPECT_EQ(line.next, c.next) << c.what;
        EXPECT_EQ(line.end, c.end) << c.what;
        // lineStart, and lineFrom started at the offset found, must agree with lineHolding, so a
        // search may use whichever it needs.
        EXPECT_EQ(run.lineStart(c.at, c.notBefore), c.from) << c.what;
        const LineRun::Line whole = run.lineFrom(c.from);
        EXPECT_EQ(whole.to, c.to) << c.what;
        EXPECT_EQ(whole.end, c.end) << c.what;
    }
    EXPECT_TRUE(LineRun().empty());
    EXPECT_FALSE(LineRun("", LineEnd::crLf).empty()) << "a copied empty line is a line";
}

// A line far longer than a block comes whole, straight from the buffer; the lines around it
// are not lost.
TEST(TextFile, ALongLineComesWholeInOneRun) {
    // The line is 3,145,728 bytes against blocks of 4,096, so it spans hundreds of refills. Each
    // run adds at least one entry to the list, so a line cut between two runs would show up as an
    // extra entry.
    TempDir dir;
    const std::string longLine(3 << 20, 'q');
    TextFile file(dir.write("LONG.TXT", "short\r\n" + longLine + "\r\nafter\n"), nullptr, 4096);
    EXPECT_EQ(endedLines(file, true),
              (std::vector<EndedLine>{{"short", LineEnd::crLf}, {longLine, LineEnd::crLf}, {"after", LineEnd::lf}}));
}

// A type of its own, so that the test can tell the watch's exception from a DoorError raised by
// the reading.
struct WatchEnded {};

// Keeps every count it is given; ends the read once `limit` bytes have been counted.
class RecordingWatch : public InputWatch {
public:
    // The watch keeps a reference, and the file owns the watch, so the vector must be declared
    // before the file in order to outlive both.
    explicit RecordingWatch(std::vector<std::size_t>& counts, std::size_t limit = SIZE_MAX)
        : counts_(counts), limit_(limit) {}
    void lookUp(std::size_t inputBytes) override {
        // The count is stored before the limit is checked, so the count that ends the read is
        // recorded too.
        counts_.push_back(inputBytes);
        total_ += inputBytes;
        if (total_ >= limit_) throw WatchEnded{};
    }
    void lookUpNow() override {}

private:
    std::vector<std::size_t>& counts_;
    std::size_t limit_;
    std::size_t total_ = 0;
};

// A flood of NULs, a long line and a long run of short lines: none of them goes 64 KiB without a
// look-up, and every byte is counted once.
TEST(TextFile, LooksUpForEvery64KiBOfInput) {
    TempDir dir;
    std::string shortLines;
    while (shortLines.size() < 300 * 1024) shortLines += "a short line\r\n";
    // The sizes are 1,048,576 NULs, 307,200 characters with one LF, and 21,943 short lines of 14
    // bytes: 1,662,979 bytes in all. At no more than 65,536 bytes a count, that takes at least 26
    // counts.
    const std::string bytes = std::string(1 << 20, '\0') + std::string(300 * 1024, 'x') + "\n" + shortLines;
    const std::string path = dir.write("FLOOD.TXT", bytes);
    for (bool runs : {false, true}) {
        SCOPED_TRACE(runs ? "read in runs" : "read line by line");
        std::vector<std::size_t> counts;
        TextFile file(path, std::make_unique<RecordingWatch>(counts));
        std::size_t lines = 0;
        // In this branch lines counts runs, not lines. It serves only to show below that the read
        // found something.
        if (runs) {
            while (!file.readRun().empty()) ++lines;
        } else {
            while (!file.atEnd()) {
                file.readTextLine();
                ++lines;
            }
        }
        EXPECT_GT(lines, 0U);
        std::size_t total = 0;
        for (std::size_t count : counts) {
            EXPECT_LE(count, 64U * 1024);
            total += count;
        }
        // The sum fails both when bytes are counted twice and when some are left out, such as
        // dropped NULs.
        EXPECT_EQ(total, bytes.size());
    }
}

TEST(TextFile, TheWatchEndsAReadThatFindsNoLine) {
    TempDir dir;
    const std::string path = dir.write("ZEROS.TXT", std::string(4 << 20, '\0'));
    std::vector<std::size_t> counts;
    TextFile file(path, std::make_unique<RecordingWatch>(counts, 1 << 20));
    // NULs make no line, so atEnd must keep reading to find its answer. The watch throws after the
    // first of the four mebibytes, and the exception has to come out of atEnd unchanged.
    EXPECT_THROW(file.atEnd(), WatchEnded);
}

// Counted alike whether the lines come one at a time or in runs, also when a small block puts a
// CR at the end of one run and its LF at the start of the next.
TEST(TextFile, CountsHowTheLinesEndedWhenAsked) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t crLf, cr, lf;
    };
    // With blocks of 8 bytes, seven x put the first CR at offset 7 and its LF at 8, and six y put
    // the second CR at 15 and its LF at 16. Each pair must count once as CR LF, not as a CR and an
    // LF.
    const std::vector<Case> cases = {
        {"DOS text", "a\r\nb\r\n", 2, 0, 0},
        {"Linux text, the last line unended", "a\nb\nc", 0, 0, 2},
        {"all three; an LF before a CR is two ends", "a\r\nb\rc\n\rd", 1, 2, 1},
        {"NULs between CR and LF", "a\r\0\0\nb\r\n"s, 2, 0, 0},
        {"nothing after 26", "a\r\n\x1a\r\n\r\n", 1, 0, 0},
        {"a line copied for its NUL, then more", "a\0b\r\nc\nd\r"s, 1, 1, 1},
        {"CR LF on every block edge", std::string(7, 'x') + "\r\n" + std::string(6, 'y') + "\r\n\r\n", 3, 0, 0},
        {"a lone CR on a block edge", std::string(7, 'x') + "\rz\r", 0, 2, 0},
    };
    for (const Case& c : cases) {
        for (const bool runs : {false, true}) {
            TempDir dir;
            TextFile file(dir.write("T.TXT", c.bytes), nullptr, 8);
            // Counting is asked for before the first read, so that no line end goes by uncounted.
            // The lines from endedLines are dropped: the call is there to read the file to its
            // end.
            file.countLineEnds();
            endedLines(file, runs);
            const std::string what = std::string(c.what) + (runs ? " (runs)" : " (lines)");
            EXPECT_EQ(file.lineEnds().crLf, c.crLf) << what;
            EXPECT_EQ(file.lineEnds().cr, c.cr) << what;
            EXPECT_EQ(file.lineEnds().lf, c.lf) << what;
        }
    }
}

TEST(TextFile, ReadingReusesTheLineAndStopsAtTheEnd) {
    TempDir dir;
    TextFile file(dir.write("T.TXT", "a fairly long first line\r\nb\x1a"));
    // The old content must be replaced, not added to.
    std::string line = "left over";
    EXPECT_FALSE(file.atEnd());
    EXPECT_FALSE(file.atEnd());  // asking twice consumes nothing
    file.readTextLine(line);
    EXPECT_EQ(line, "a fairly long first line");
    EXPECT_EQ(file.readTextLine(), "b");
    EXPECT_TRUE(file.atEnd());
    // Reading past the end raises the error but leaves the file open; only close changes isOpen,
    // and a closed file reports that it is at its end.
    EXPECT_EQ(codeOf([&] { file.readTextLine(line); }), errorCode::inputPastEnd);
    EXPECT_TRUE(file.isOpen());
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(file.atEnd());
}

TEST(TextFile, ReadingAnEmptyFileIsPastTheEnd) {
    TempDir dir;
    TextFile file(dir.write("E.TXT", ""));
    // No atEnd comes first, so readTextLine has to find the end by itself.
    EXPECT_EQ(codeOf([&] { file.readTextLine(); }), errorCode::inputPastEnd);
}

TEST(TextFile, OpenFailuresCarryTheirCodes) {
    TempDir dir;
    dir.write("PLAIN.TXT", "x");
    ::mkdir(dir.path("SUB").c_str(), 0755);
    struct Case {
        const char* what;
        std::string path;
        std::int16_t code;
    };
    // Linux reports the same ENOENT for a missing file and for a missing directory on the way to
    // it, so the two codes need more than errno to tell them apart. A directory can be opened for
    // reading, yet must be refused. The name of 300 characters is over the usual limit of 255.
    const std::vector<Case> cases = {
        {"missing file in an existing directory", dir.path("NONE.TXT"), errorCode::fileNotFound},
        {"missing file in the current directory", "zandroft-surely-not-here.txt", errorCode::fileNotFound},
        {"empty name", "", errorCode::fileNotFound},
        {"missing directory", dir.path("NODIR/NONE.TXT"), errorCode::pathNotFound},
        {"a file used as a directory", dir.path("PLAIN.TXT/NONE.TXT"), errorCode::pathNotFound},
        {"a directory", dir.path("SUB"), errorCode::pathFileAccessError},
        {"a name too long", dir.path(std::string(300, 'N')), errorCode::badFileName},
    };
    for (const Case& c : cases) EXPECT_EQ(codeOf([&] { TextFile f(c.path); }), c.code) << c.what;
}

TEST(TextFile, UnreadableFileIsPermissionDenied) {
    // Mode 0 takes away every permission bit, but root is not held to them, so the open would
    // succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string path = dir.write("LOCKED.TXT", "x");
    ::chmod(path.c_str(), 0);
    EXPECT_EQ(codeOf([&] { TextFile f(path); }), errorCode::permissionDenied);
}

TEST(TextFile, NoFreeDescriptorIsTooManyFiles) {
    TempDir dir;
    const std::string path = dir.write("T.TXT", "x");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor, and the limit is one more than the highest number
    // allowed. If 0 to 4 are in use, dup gives 5, and a limit of 5 leaves no number for a new
    // file.
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The limit holds for the whole process, so the code is kept and checked only after the old
    // limit is back.
    const std::int16_t code = codeOf([&] { TextFile f(path); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(code, errorCode::tooManyFiles);
}

TEST(TextFile, ReadFailureIsDeviceError) {
    // Offset 0 of the process's own memory is never mapped, so reading it fails with EIO.
    TextFile file("/proc/self/mem");
    // The file opens without trouble; the error comes with the first read, which atEnd makes.
    EXPECT_EQ(codeOf([&] { file.atEnd(); }), errorCode::deviceIoError);
}

}  // namespace
