#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the text's letters compare with the word's.
enum class LetterCase {
    folded,  // a to z in the text count as A to Z: the key word, already upper-cased
    exact,   // every byte only as itself: the state and the area code
};

// The searches' look at raw list text: where a word stands in it, without a copy of the text.
// Folded, the word is the upper-cased key word and the text's letters a to z count as A to Z
// (every other byte, those from 128 up included, only as itself). Candidates are found eight
// starts at a time by the word's first and last bytes; only those are compared in full.
class TextFinder {
public:
    explicit TextFinder(std::string_view word, LetterCase letters = LetterCase::folded);

    // The first position at or after `from` where the word stands in `text`, or npos. An empty
    // word stands at `from`. A word holding a CR or an LF stands nowhere, since no line holds
    // one; folded, neither does a word holding a small letter, which no upper-cased text holds.
    std::size_t find(std::string_view text, std::size_t from = 0) const;
    std::size_t size() const { return word_.size(); }

private:
    // How one byte of the word is recognised: the text's byte, or-ed with `fold` (bit 5 for a
    // letter, so a small letter counts as its capital), equals `value`.
    struct ByteTest {
        std::uint8_t fold = 0;
        std::uint8_t value = 0;
        bool matches(char textByte) const {
            return static_cast<std::uint8_t>(static_cast<std::uint8_t>(textByte) | fold) == value;
        }
    };
    ByteTest byteTest(char wordByte) const;
    bool middleMatches(const char* p) const;

    std::string word_;
    bool folded_;
    bool nowhere_ = false;
    // Worked out once: a dense search calls find for every line.
    std::vector<ByteTest> tests_;  // one for each byte of the word
    ByteTest first_;
    ByteTest last_;
    // first_ and last_ in all eight bytes of a word, for the eight starts of a step.
    std::uint64_t firstFolds_ = 0;
    std::uint64_t firstValues_ = 0;
    std::uint64_t lastFolds_ = 0;
    std::uint64_t lastValues_ = 0;
};
