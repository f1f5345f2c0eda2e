#include "search/text_finder.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {


// How a byte of the word is recognised in the text: a capital letter also by its small form,
// which differs from it in bit 5 alone; any other byte only as itself.
struct FoldedByte {
    FoldedByte(char wordByte, bool folded) {
        auto b = static_cast<std::uint8_t>(wordByte);
        letter = folded && b >= 'A' && b <= 'Z';
        value = letter ? static_cast<std::uint8_t>(b | 0x20) : b;
    }
    bool matches(char textByte) const {
        auto b = static_cast<std::uint8_t>(textByte);
        return (letter ? static_cast<std::uint8_t>(b | 0x20) : b) == value;
    }
    bool letter;
    std::uint8_t value;
};

#if defined(__SSE2__)
// Sixteen text bytes at once: each lane is all ones where the byte matches.
struct FoldedLanes {
    explicit FoldedLanes(const FoldedByte& b)
        : fold(_mm_set1_epi8(static_cast<char>(b.letter ? 0x20 : 0))),
          value(_mm_set1_epi8(static_cast<char>(b.value))) {}
    __m128i matches(const char* p) const {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_cmpeq_epi8(_mm_or_si128(bytes, fold), value);
    }
    __m128i fold;
    __m128i value;
};
#endif

}  // namespace

TextFinder::TextFinder(std::string_view word, LetterCase letters)
    : word_(word), folded_(letters == LetterCase::folded) {
    for (char c : word_) {
        if (c == '\r' || c == '\n' || (folded_ && c >= 'a' && c <= 'z')) nowhere_ = true;
    }
}

// The bytes between the first and the last, which the candidate search has already matched.
bool TextFinder::standsAt(const char* p) const {
    for (std::size_t i = 1; i + 1 < word_.size(); ++i) {
        const char c = folded_ && p[i] >= 'a' && p[i] <= 'z' ? static_cast<char>(p[i] - ('a' - 'A')) : p[i];
        if (c != word_[i]) return false;
    }
    return true;
}

std::size_t TextFinder::find(std::string_view text, std::size_t from) const {
    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t n = word_.size();
    if (n == 0) return from <= text.size() ? from : npos;
    if (nowhere_ || text.size() < n || from > text.size() - n) return npos;
    const std::size_t lastStart = text.size() - n;
    const FoldedByte first(word_.front(), folded_);
    const FoldedByte last(word_.back(), folded_);
    const char* const p = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const FoldedLanes firstLanes(first);
    const FoldedLanes lastLanes(last);
    // Sixteen starts at a time; their last bytes lie n - 1 further on, all within the text.
    for (; i + 15 <= lastStart; i += 16) {
        auto hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(firstLanes.matches(p + i), lastLanes.matches(p + i + n - 1))));
        while (hits != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
            if (standsAt(p + at)) return at;
            hits &= hits - 1;
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (first.matches(p[i]) && last.matches(p[i + n - 1]) && standsAt(p + i)) return i;
    }
    return npos;
}
