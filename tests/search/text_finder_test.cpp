#include "search/text_finder.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/seeded_random.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// What the filter must answer: where the text, upper-cased (a to z only), holds the word.
std::size_t reference(std::string text, const std::string& word, std::size_t from) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text.find(word, from);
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
    SeededRandom random(12345);
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = random.text(random.below(90), alphabet);
        std::string word = random.text(1 + random.below(4), alphabet);
        for (char& c : word) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        const std::size_t from = random.below(text.size() + 2);
        const std::size_t expected = reference(text, word, from);
        if (expected != npos) ++found;
        ASSERT_EQ(TextFinder(word).find(text, from), expected)
            << '"' << text << "\" / \"" << word << "\" from " << from;
    }
    EXPECT_GT(found, 1000);  // the draw really exercised matches
}

// Texts that end where a page no one may read begins: a look one byte too far would fault, in a
// build without sanitizers too. Words that stand at the very end, and that do not.
TEST(TextFinder, FindsWithoutLookingPastTheText) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* const guard = static_cast<char*>(pages) + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    for (const std::string word : {"Q", "QUA", "QUAQUAQUAQUAQUAQUAQ"}) {
        const TextFinder finder(word);
        for (std::size_t size = word.size(); size < 100; ++size) {
            for (const bool atEnd : {true, false}) {
                std::string text(size, '.');
                if (atEnd) text.replace(size - word.size(), word.size(), word);
                char* const start = guard - size;
                std::copy(text.begin(), text.end(), start);
                const std::string_view atTheEdge(start, size);
                for (std::size_t from = 0; from <= size; from += 7) {
                    EXPECT_EQ(finder.find(atTheEdge, from), reference(text, word, from))
                        << word << " in " << size << " bytes from " << from;
                }
            }
        }
    }
    munmap(pages, 2 * page);
}

}  // namespace
