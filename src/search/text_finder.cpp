#include "search/text_finder.h"

#include <bit>
#include <cstring>

#include "ascii/character_class.h"
#include "ascii/letter_case.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::uint64_t lowBits = 0x0101010101010101u;
constexpr std::uint64_t highBits = 0x8080808080808080u;

std::uint64_t load8(const char* p) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return bytes;
}

// Where in memory order the byte of a 64-bit word holding a given bit lies, and back.
unsigned laneOfBit(int bit) {
    return static_cast<unsigned>(std::endian::native == std::endian::little ? bit / 8 : 7 - bit / 8);
}
int firstFlaggedBit(std::uint64_t flags) {
    return std::endian::native == std::endian::little ? std::countr_zero(flags) : 63 - std::countl_zero(flags);
}

}  // namespace

TextFinder::TextFinder(std::string_view word, LetterCase letters)
    : word_(word), folded_(letters == LetterCase::folded) {
    for (char c : word_) {
        if (c == '\r' || c == '\n' || (folded_ && isSmallLetter(c))) nowhere_ = true;
    }
    for (char c : word_) tests_.push_back(byteTest(c));
    if (!word_.empty()) {
        first_ = tests_.front();
        last_ = tests_.back();
    }
    firstFolds_ = std::uint64_t{first_.fold} * lowBits;
    firstValues_ = std::uint64_t{first_.value} * lowBits;
    lastFolds_ = std::uint64_t{last_.fold} * lowBits;
    lastValues_ = std::uint64_t{last_.value} * lowBits;
}

// A capital letter, folded, is also recognised by its small form, which differs from it in bit 5
// alone; any other byte only as itself.
TextFinder::ByteTest TextFinder::byteTest(char wordByte) const {
    const auto b = static_cast<std::uint8_t>(wordByte);
    if (!folded_ || !isCapital(wordByte)) return {0, b};
    return {0x20, static_cast<std::uint8_t>(asciiLower(wordByte))};
}

// The bytes between the first and the last, which the candidate test has already matched.
bool TextFinder::middleMatches(const char* p) const {
    for (std::size_t i = 1; i + 1 < tests_.size(); ++i) {
        if (!tests_[i].matches(p[i])) return false;
    }
    return true;
}

std::size_t TextFinder::find(std::string_view text, std::size_t from) const {
    const std::size_t n = word_.size();
    if (n == 0) return from <= text.size() ? from : npos;
    if (nowhere_ || text.size() < n || from > text.size() - n) return npos;
    const std::size_t lastStart = text.size() - n;
    const char* const p = text.data();
    std::size_t i = from;
    // Eight starts a step, their bytes side by side in a 64-bit word (SWAR): a byte of
    // (text | fold) ^ value is zero where its start passes a test, and of the two tests or-ed
    // where it passes both. Zero bytes are flagged by the borrow of subtracting 1 from every
    // byte; a borrow may also flag the byte after a zero one, never miss one, so each flag is
    // only a candidate, compared in full.
    for (; i + 7 <= lastStart; i += 8) {
        const std::uint64_t firsts = (load8(p + i) | firstFolds_) ^ firstValues_;
        const std::uint64_t lasts = (load8(p + i + n - 1) | lastFolds_) ^ lastValues_;
        const std::uint64_t both = firsts | lasts;
        std::uint64_t flags = (both - lowBits) & ~both & highBits;
        while (flags != 0) {
            const int bit = firstFlaggedBit(flags);
            const std::size_t at = i + laneOfBit(bit);
            if (middleMatches(p + at)) return at;
            flags &= ~(std::uint64_t{1} << bit);
        }
    }
    for (; i <= lastStart; ++i) {
        if (first_.matches(p[i]) && last_.matches(p[i + n - 1]) && middleMatches(p + i)) return i;
    }
    return npos;
}
