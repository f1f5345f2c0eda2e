#include "search/text_finder.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t npos = std::string::npos;

// What the filter must answer: where the text, upper-cased (a to z only), holds the word.
std::size_t reference(std::string text, const std::string& word, std::size_t from) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text.find(word, from);
}

// Where the line `count` lines after the one at `from` starts, every line between ending in CR LF.
std::size_t lineStartAfter(const std::string& text, std::size_t from, std::size_t count) {
    std::size_t at = from;
    for (std::size_t i = 0; i < count; ++i) at = text.find("\r\n", at) + 2;
    return at;
}

TEST(TextFinder, FindsTheWordCaseFoldedInPlace) {
    struct Case {
        std::string text;
        std::string word;
        std::size_t from;
        std::size_t at;
    };
    const std::string pad16(16, '.');
    const std::vector<Case> cases = {
        {"213-555-0102  Modem Madness", "MODEM", 0, 14},
        {"213-555-0102  Byte Bucket", "MODEM", 0, npos},
        {"modem MODEM", "MODEM", 1, 6},
        {"m", "M", 0, 0},
        {"", "M", 0, npos},
        {"MO", "MODEM", 0, npos},                          // shorter than the word
        {"MODX MODEM", "MODEM", 0, 5},                      // first and last byte alone are no match
        {"MxxxM MODEM", "MODEM", 0, 6},
        {pad16 + "q", "Q", 0, 16},                          // the byte after a whole block
        {std::string(15, '.') + "qu", "QU", 0, 15},          // a word across the end of a block
        {pad16 + pad16 + "xqu", "QU", 0, 33},
        {pad16 + pad16 + "q", "QU", 0, npos},
        {std::string(40, 'a') + "b", std::string(20, 'A') + "B", 0, 20},
        {"caf\x82", "CAF\x82", 0, 0},
        {"\x90r", "\x82R", 0, npos},                        // capital e-acute is another byte
        {"`", "@", 0, npos},                                // differ in bit 5 but are no letter pair
        {"{", "[", 0, npos},
        {"\xe1", "\xc1", 0, npos},
        {"a b", " B", 0, 1},
        {"ab", " B", 0, npos},
        {"abc", "", 2, 2},                                  // an empty word stands anywhere
        {"line one\r\nline two", "ONE\r\nLINE", 0, npos},   // no line holds a line end
        {"abc", "aBC", 0, npos},                            // nor a small letter, once upper-cased
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" / \"" + c.word + "\" from " + std::to_string(c.from));
        EXPECT_EQ(TextFinder(c.word).find(c.text, c.from), c.at);
    }
}

TEST(TextFinder, ExactlyTheWordWhenLettersAreNotFolded) {
    const TextFinder state(" CA", LetterCase::exact);
    EXPECT_EQ(state.find("Reno ca CA"), 7U);
    EXPECT_EQ(state.find("Reno ca"), npos);
    EXPECT_EQ(TextFinder("ab", LetterCase::exact).find("xAb ab"), 4U) << "small letters are found as such";
    EXPECT_EQ(TextFinder("a\nb", LetterCase::exact).find("a\nb"), npos) << "still no line end";
}

// Any text, word and starting point: the same answer as upper-casing a copy and searching it.
TEST(TextFinder, AgreesWithAnUpperCasedCopyEverywhere) {
    const std::string alphabet = "aAqQuU @`[{\x82\x90\xe1\xc1.";
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text(next() % 90, ' ');
        for (char& c : text) c = alphabet[next() % alphabet.size()];
        std::string word(1 + next() % 4, ' ');
        for (char& c : word) {
            c = alphabet[next() % alphabet.size()];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        const std::size_t from = next() % (text.size() + 2);
        const std::size_t expected = reference(text, word, from);
        if (expected != npos) ++found;
        ASSERT_EQ(TextFinder(word).find(text, from), expected)
            << '"' << text << "\" / \"" << word << "\" from " << from;
    }
    EXPECT_GT(found, 1000);  // the draw really exercised matches
}

// lookAtLine against the plain answer: the line's end is its first CR or LF, and the word is
// found in the line alone. Lines of every length around the sixteen-byte steps, words that run
// into the line end or past the end of the text, letters in both cases.
TEST(TextFinder, LooksAtOneLineAsFindingInTheLineAlone) {
    const std::string alphabet = "aAqQuU .\r\n";
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int hits = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text(next() % 70, ' ');
        for (char& c : text) c = alphabet[next() % (next() % 4 == 0 ? alphabet.size() : alphabet.size() - 2)];
        std::string word(1 + next() % (round % 2 == 0 ? 3 : 20), ' ');
        for (char& c : word) c = "AQU ."[next() % 5];
        const std::size_t from = next() % (text.size() + 1);
        const std::size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        const std::size_t inLine = reference(text.substr(0, end), word, from);
        if (inLine != npos) ++hits;
        const TextFinder::LineLook look = TextFinder(word).lookAtLine(text, from);
        ASSERT_EQ(look.end, end) << '"' << text << "\" / \"" << word << "\" from " << from;
        ASSERT_EQ(look.hit, inLine) << '"' << text << "\" / \"" << word << "\" from " << from;
    }
    EXPECT_GT(hits, 1000);
    // A word that could never stand in a line still has the line's end found.
    EXPECT_EQ(TextFinder("abc").lookAtLine("xx abc\nabc", 0).end, 6U);
    EXPECT_EQ(TextFinder("abc").lookAtLine("xx abc\nabc", 0).hit, npos);
}

// crLfLinesHolding against a line-by-line walk: lines of every length, most of them holding the
// word and ending in CR LF, some with a lone CR or LF, an empty one, or no end at all.
TEST(TextFinder, TakesTheLinesThatHoldTheWordAndEndInCrLf) {
    std::uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r\n", "\r", "\n", ""};
    int longStretches = 0;
    for (int round = 0; round < 5000; ++round) {
        const std::string word = round % 3 == 0 ? "Q" : round % 3 == 1 ? "QUA" : "QUAQUAQUAQUAQUAQUAQ";
        // Lines that are not looked at come first, so the stretch starts anywhere in the text.
        std::string text(next() % 70, 'q');
        text += "\r\n";
        const std::size_t from = text.size();
        const std::size_t lines = 1 + next() % 8;
        for (std::size_t l = 0; l < lines; ++l) {
            std::string line(next() % 60, '.');
            for (char& c : line) c = ".aqu"[next() % 4];
            if (next() % 5 != 0 && line.size() >= word.size()) {
                const std::size_t at = next() % (line.size() - word.size() + 1);
                for (std::size_t k = 0; k < word.size(); ++k) {
                    line[at + k] = next() % 2 ? word[k] : static_cast<char>(word[k] | 0x20);
                }
            }
            text += line + (l + 1 == lines ? ends[next() % ends.size()] : ends[next() % (ends.size() - 1)]);
        }
        // Now and then a NUL or a 26, which the stretch must tell of where it looked.
        if (next() % 4 == 0) text[next() % text.size()] = next() % 2 ? '\0' : '\x1a';
        // The walk: each line from the start, as long as it holds the word and ends in CR LF.
        std::size_t end = from;
        std::size_t taken = 0;
        for (;;) {
            const std::size_t lineEnd = std::min(text.find_first_of("\r\n", end), text.size());
            if (reference(text.substr(0, lineEnd), word, end) == npos) break;
            if (text.compare(lineEnd, 2, "\r\n") != 0) break;
            end = lineEnd + 2;
            ++taken;
        }
        const TextFinder finder(word);
        // In a copy of its own size, so that under ASan a look past the text shows.
        const std::unique_ptr<char[]> exact(new char[text.size()]);
        std::copy(text.begin(), text.end(), exact.get());
        const std::string_view exactText(exact.get(), text.size());
        // The steps the processor allows, and sixteen-byte steps, whatever it allows.
        const TextFinder::Stretch stretches[] = {finder.crLfLinesHolding(exactText, from),
                                                 finder.crLfLinesHoldingNarrow(exactText, from)};
        for (const TextFinder::Stretch& stretch : stretches) {
            // Near the end of the text a line may be left to lookAtLine: never one too many.
            ASSERT_LE(stretch.lines, taken) << text;
            ASSERT_EQ(stretch.end, lineStartAfter(text, from, stretch.lines)) << text;
            if (text.size() - end >= 80) {
                ASSERT_EQ(stretch.lines, taken) << text;
            }
            // The LF of a CR that ends the last chunk looked at may lie just past it.
            ASSERT_LE(stretch.end, stretch.looked + 1);
            ASSERT_LE(stretch.looked, text.size());
            const std::size_t nulOrEof = text.find_first_of(std::string_view("\0\x1a", 2), from);
            ASSERT_EQ(stretch.nulOrEof, nulOrEof < stretch.looked) << text;
        }
        if (taken >= 3) ++longStretches;
    }
    EXPECT_GT(longStretches, 500);
    // A CR as the very last byte of sixty-four: nothing past the text is looked at (under ASan,
    // an exact allocation shows it).
    const std::unique_ptr<char[]> exact(new char[64]);
    std::fill_n(exact.get(), 64, 'q');
    exact[63] = '\r';
    const std::string_view text(exact.get(), 64);
    EXPECT_EQ(TextFinder("Q").crLfLinesHolding(text, 0).lines, 0u);
    EXPECT_EQ(TextFinder("Q").crLfLinesHoldingNarrow(text, 0).lines, 0u);
}

// Texts that end where a page no one may read begins: a stretch that looked one byte too far
// would fault, in a build without sanitizers too.
TEST(TextFinder, TakesAStretchWithoutLookingPastTheText) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* const guard = static_cast<char*>(pages) + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    for (const std::string word : {"Q", "QUA", "QUAQUAQUAQUAQUAQUAQ"}) {
        const TextFinder finder(word);
        for (std::size_t size = 64; size < 300; ++size) {
            // Lines of twenty-five bytes that all hold the word near their end.
            std::string text;
            while (text.size() < size) text += std::string(23 - word.size(), '.') + word + "\r\n";
            text.resize(size);
            char* const start = guard - size;
            std::copy(text.begin(), text.end(), start);
            const std::string_view atTheEdge(start, size);
            const TextFinder::Stretch narrow = finder.crLfLinesHoldingNarrow(atTheEdge, 0);
            EXPECT_GT(narrow.lines, 0u);
            EXPECT_EQ(finder.crLfLinesHolding(atTheEdge, 0).lines, narrow.lines);
        }
    }
    munmap(pages, 2 * page);
}

}  // namespace
