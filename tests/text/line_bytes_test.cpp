// The scans for the bytes that shape a text file, against a plain byte-by-byte reading.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/line_bytes.h"

namespace {

std::size_t lastLineEndByBytes(const std::string& text, std::size_t from, std::size_t to) {
    while (to > from) {
        --to;
        if (text[to] == '\r' || text[to] == '\n') return to;
    }
    return std::string::npos;
}

TEST(FindLastLineEnd, FindsTheLastCrOrLfInEveryRangeOfARandomText) {
    std::mt19937 random(7);
    const std::string alphabet("ab\r\n\0\x1a", 6);
    for (int round = 0; round < 20; ++round) {
        std::string text(70, 'x');
        // Sparse line ends in some rounds, so that the sixteen-byte steps run over whole blocks.
        const unsigned spread = round % 2 == 0 ? 3 : 40;
        for (char& c : text) {
            if (random() % spread == 0) c = alphabet[random() % alphabet.size()];
        }
        for (std::size_t from = 0; from <= text.size(); ++from) {
            for (std::size_t to = from; to <= text.size(); ++to) {
                ASSERT_EQ(lineBytes::findLastLineEnd(text, from, to), lastLineEndByBytes(text, from, to))
                    << "round " << round << ", [" << from << ", " << to << ")";
            }
        }
    }
}

// The bytes before the range are read sixteen at a time too, and never count.
TEST(FindLastLineEnd, LineEndsJustBeforeTheRangeDoNotCount) {
    const std::string text = "\r\n\r\n" + std::string(40, 'a');
    EXPECT_EQ(lineBytes::findLastLineEnd(text, 4, 20), std::string::npos);
    EXPECT_EQ(lineBytes::findLastLineEnd(text, 4, 4), std::string::npos);
    EXPECT_EQ(lineBytes::findLastLineEnd(text, 3, 20), 3u);
    const std::string ends = "\r" + std::string(33, 'a') + "\n";
    EXPECT_EQ(lineBytes::findLastLineEnd(ends, 0, ends.size() - 1), 0u);
}

TEST(FindNulOrEnd, FindsTheFirstNulOrCharacter26) {
    std::string text(300, 'a');
    text[200] = '\x1a';
    EXPECT_EQ(lineBytes::findNulOrEnd(text.data(), text.data() + text.size()) - text.data(), 200);
    text[150] = '\0';
    EXPECT_EQ(lineBytes::findNulOrEnd(text.data(), text.data() + text.size()) - text.data(), 150);
    EXPECT_EQ(lineBytes::findNulOrEnd(text.data(), text.data() + 150) - text.data(), 150) << "none before the end";
    EXPECT_EQ(lineBytes::findNulOrEnd(text.data() + 151, text.data() + text.size()) - text.data(), 200);
}

}  // namespace
