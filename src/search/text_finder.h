#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How the text's letters compare with the word's.
enum class LetterCase {
    folded,  // a to z in the text count as A to Z: the key word, already upper-cased
    exact,   // every byte only as itself: the state and the area code
};

// The searches' look at raw list text: where a word stands in it, without a copy of the text.
// Folded, the word is the upper-cased key word and the text's letters a to z count as A to Z
// (every other byte, those from 128 up included, only as itself). Candidates are found sixteen
// bytes at a time by the word's first and last bytes; only those are compared in full.
class TextFinder {
public:
    explicit TextFinder(std::string_view word, LetterCase letters = LetterCase::folded);

    // The first position at or after `from` where the word stands in `text`, or npos. An empty
    // word stands at `from`. A word holding a CR or an LF stands nowhere, since no line holds
    // one; folded, neither does a word holding a small letter, which no upper-cased text holds.
    std::size_t find(std::string_view text, std::size_t from = 0) const;
    std::size_t size() const { return word_.size(); }

    // One line looked at in one pass: the line from `from` to its first CR or LF (or the end of
    // the text), where the word first stands in it and where that line end is. For lines that
    // mostly hold the word: find looks past line ends and leaves the line's bounds to be found.
    struct LineLook {
        std::size_t hit;  // npos when the word stands nowhere in the line
        std::size_t end;
    };
    LineLook lookAtLine(std::string_view text, std::size_t from) const;

    // Lines from `from` on that each hold the word and end in CR LF, looked at in one pass until
    // one does not: where that one starts (or the text ends), and how many lines came before it.
    // For a list in which every line matches. The same pass watches for NUL and character 26,
    // for a scan of lines the reader has only shown: whether one stands in [from, looked).
    struct Stretch {
        std::size_t end;
        std::size_t lines;
        std::size_t looked;
        bool nulOrEof;
    };
    Stretch crLfLinesHolding(std::string_view text, std::size_t from) const;
    // The same in sixteen-byte steps whatever the processor offers, against which the wider
    // steps that crLfLinesHolding takes where it can are checked.
    Stretch crLfLinesHoldingNarrow(std::string_view text, std::size_t from) const;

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
    bool standsAt(const char* p, const char* end) const;
    bool lineHolds(const char* p, std::size_t from, std::size_t end) const;
    bool takeChunk(const char* p, std::size_t size, std::size_t i, std::uint64_t crs, std::uint64_t lfs,
                   std::uint64_t& carried, Stretch& stretch) const;
    Stretch crLfLinesHoldingWide(std::string_view text, std::size_t from) const;

    std::string word_;
    bool folded_;
    bool nowhere_ = false;
    // Worked out once: a dense search calls find for every line.
    ByteTest first_;
    ByteTest last_;
    // first_ and last_ in all sixteen lanes, kept so, not spread out again at every call.
    std::uint8_t firstFolds_[16] = {};
    std::uint8_t firstValues_[16] = {};
    std::uint8_t lastFolds_[16] = {};
    std::uint8_t lastValues_[16] = {};
    // The same tests for the word's first sixteen bytes side by side, so that a candidate with
    // sixteen bytes of text after its start is tested in one step; unused lanes never match.
    std::uint8_t folds_[16] = {};
    std::uint8_t values_[16] = {};
    unsigned wordLanes_ = 0;  // a bit for each lane that holds a byte of the word
};
