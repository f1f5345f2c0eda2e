// The scans for the bytes that shape a text file, against a plain byte-by-byte reading.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/line_bytes.h"

namespace {

const char* lastLineEndByBytes(const char* p, const char* e) {
    for (const char* q = e; q > p;) {
        --q;
        if (*q == '\r' || *q == '\n') return q;
    }
    return nullptr;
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
        const char* const base = text.data();
        for (std::size_t from = 0; from <= text.size(); ++from) {
            for (std::size_t to = from; to <= text.size(); ++to) {
                ASSERT_EQ(lineBytes::findLastLineEnd(base + from, base + to), lastLineEndByBytes(base + from, base + to))
                    << "round " << round << ", [" << from << ", " << to << ")";
            }
        }
    }
}

TEST(FindLastLineEnd, AnEmptyRangeOrOneWithoutALineEndHasNone) {
    const std::string text(40, 'a');
    EXPECT_EQ(lineBytes::findLastLineEnd(text.data(), text.data()), nullptr);
    EXPECT_EQ(lineBytes::findLastLineEnd(text.data(), text.data() + text.size()), nullptr);
    const std::string ends = "\r" + std::string(33, 'a') + "\n";
    EXPECT_EQ(lineBytes::findLastLineEnd(ends.data(), ends.data() + ends.size() - 1), ends.data());
}

}  // namespace
