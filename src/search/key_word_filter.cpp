#include "search/key_word_filter.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How a byte of the word is recognised in the line: a capital letter also by its small form,
// which differs from it in bit 5 alone; any other byte only as itself.
struct FoldedByte {
    explicit FoldedByte(char wordByte) {
        auto b = static_cast<std::uint8_t>(wordByte);
        letter = b >= 'A' && b <= 'Z';
        value = letter ? static_cast<std::uint8_t>(b | 0x20) : b;
    }
    bool matches(char lineByte) const {
        auto b = static_cast<std::uint8_t>(lineByte);
        return (letter ? static_cast<std::uint8_t>(b | 0x20) : b) == value;
    }
    bool letter;
    std::uint8_t value;
};

#if defined(__SSE2__)
// Sixteen line bytes at once: each lane is all ones where the byte matches.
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

// Most lines of a list hold no candidate at all, so this look is what a key-word search costs
// for them: one pass over the bytes, sixteen at a time.
bool mayHoldKeyWord(std::string_view line, std::string_view keyWord) {
    if (keyWord.empty()) return true;
    if (line.size() < keyWord.size()) return false;
    const FoldedByte first(keyWord[0]);
    const bool single = keyWord.size() == 1;
    const FoldedByte second(single ? keyWord[0] : keyWord[1]);
    // Positions after the last one at which the word could start need no look.
    const std::size_t starts = line.size() - keyWord.size() + 1;
    const char* p = line.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    const FoldedLanes firstLanes(first);
    const FoldedLanes secondLanes(second);
    // The second byte is read one further on, so a block needs 17 bytes of the line.
    for (; i + 16 < line.size() && i < starts; i += 16) {
        __m128i hits = firstLanes.matches(p + i);
        if (!single) hits = _mm_and_si128(hits, secondLanes.matches(p + i + 1));
        if (_mm_movemask_epi8(hits) != 0) return true;  // may lie past the last start: harmless
    }
#endif
    for (; i < starts; ++i) {
        if (first.matches(p[i]) && (single || second.matches(p[i + 1]))) return true;
    }
    return false;
}
