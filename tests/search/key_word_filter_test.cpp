#include "search/key_word_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The test the filter stands in front of: the line upper-cased (a to z only) holds the word.
bool holds(std::string line, const std::string& word) {
    for (char& c : line) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return line.find(word) != std::string::npos;
}

TEST(KeyWordFilter, AnswersForTypicalAndBoundaryLines) {
    struct Case {
        std::string line;
        std::string word;
        bool candidate;
    };
    const std::string pad16(16, '.');
    const std::vector<Case> cases = {
        {"213-555-0102  Modem Madness", "MODEM", true},
        {"213-555-0102  Byte Bucket", "MODEM", false},
        {"m", "M", true},
        {"", "M", false},
        {"MO", "MODEM", false},  // shorter than the word
        {pad16 + "q", "Q", true},              // the byte after a whole block
        {std::string(15, '.') + "qu", "QU", true},  // the pair across the end of the first block
        {pad16 + pad16 + "xqu", "QU", true},
        {pad16 + pad16 + "q", "QU", false},
        {"caf\x82", "CAF\x82", true},
        {"\x90r", "\x82R", false},  // capital e-acute is another byte
        {"`", "@", false},              // differ in bit 5 but are no letter pair
        {"{", "[", false},
        {"\xe1", "\xc1", false},
        {"a b", " B", true},
        {"ab", " B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.line + "\" / \"" + c.word + "\"");
        EXPECT_EQ(mayHoldKeyWord(c.line, c.word), c.candidate);
    }
}

// The filter may let a line through that the real test refuses, but never the other way round.
TEST(KeyWordFilter, NeverTurnsAwayALineThatHoldsTheWord) {
    const std::string alphabet = "aAqQuU @`[{\x82\x90\xe1\xc1.";
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int held = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line(next() % 70, ' ');
        for (char& c : line) c = alphabet[next() % alphabet.size()];
        std::string word(1 + next() % 3, ' ');
        for (char& c : word) {
            c = alphabet[next() % alphabet.size()];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        if (holds(line, word)) {
            ++held;
            ASSERT_TRUE(mayHoldKeyWord(line, word)) << '"' << line << "\" / \"" << word << '"';
        }
    }
    EXPECT_GT(held, 1000);  // the draw really exercised matching lines
}

}  // namespace
