#include "search/text_finder.h"

#include "text/line_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

#if defined(__SSE2__)
__m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Sixteen text bytes at once: each lane is all ones where the byte passes the test.
__m128i lanesMatching(const char* p, __m128i fold, __m128i value) {
    return _mm_cmpeq_epi8(_mm_or_si128(load(p), fold), value);
}

unsigned mask(__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); }

// The tests of the word's first and last bytes in all sixteen lanes: a start is a candidate where
// its byte passes the first and the byte n - 1 further on the last.
struct WordEnds {
    __m128i firstFold, firstValue, lastFold, lastValue;
    unsigned candidates(const char* p, std::size_t n) const {
        return mask(_mm_and_si128(lanesMatching(p, firstFold, firstValue), lanesMatching(p + n - 1, lastFold, lastValue)));
    }
};

unsigned lineEndLanes(const char* p) {
    const __m128i bytes = load(p);
    return mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}
#endif

}  // namespace

TextFinder::TextFinder(std::string_view word, LetterCase letters)
    : word_(word), folded_(letters == LetterCase::folded) {
    for (char c : word_) {
        if (c == '\r' || c == '\n' || (folded_ && c >= 'a' && c <= 'z')) nowhere_ = true;
    }
    if (!word_.empty()) {
        first_ = byteTest(word_.front());
        last_ = byteTest(word_.back());
    }
    for (int lane = 0; lane < 16; ++lane) {
        firstFolds_[lane] = first_.fold;
        firstValues_[lane] = first_.value;
        lastFolds_[lane] = last_.fold;
        lastValues_[lane] = last_.value;
    }
    for (std::size_t i = 0; i < word_.size() && i < 16; ++i) {
        const ByteTest test = byteTest(word_[i]);
        folds_[i] = test.fold;
        values_[i] = test.value;
        wordLanes_ |= 1u << i;
    }
}

// A capital letter, folded, is also recognised by its small form, which differs from it in bit 5
// alone; any other byte only as itself.
TextFinder::ByteTest TextFinder::byteTest(char wordByte) const {
    const auto b = static_cast<std::uint8_t>(wordByte);
    if (!folded_ || b < 'A' || b > 'Z') return {0, b};
    return {0x20, static_cast<std::uint8_t>(b | 0x20)};
}

// The bytes between the first and the last, which the candidate search has already matched.
bool TextFinder::standsAt(const char* p, const char* end) const {
    std::size_t i = 1;
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i folds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(folds_));
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values_));
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(lanesMatching(p, folds, values)));
        if ((same & wordLanes_) != wordLanes_) return false;
        i = 16;
    }
#endif
    for (; i + 1 < word_.size(); ++i) {
        const char c = folded_ && p[i] >= 'a' && p[i] <= 'z' ? static_cast<char>(p[i] - ('a' - 'A')) : p[i];
        if (c != word_[i]) return false;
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
#if defined(__SSE2__)
    const WordEnds wordEnds{load(firstFolds_), load(firstValues_), load(lastFolds_), load(lastValues_)};
    // Sixteen starts at a time; their last bytes lie n - 1 further on, all within the text.
    for (; i + 15 <= lastStart; i += 16) {
        unsigned hits = wordEnds.candidates(p + i, n);
        while (hits != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
            if (standsAt(p + at, p + text.size())) return at;
            hits &= hits - 1;
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (first_.matches(p[i]) && last_.matches(p[i + n - 1]) && standsAt(p + i, p + text.size())) return i;
    }
    return npos;
}

TextFinder::LineLook TextFinder::lookAtLine(std::string_view text, std::size_t from) const {
    const std::size_t n = word_.size();
    // A word that cannot stand in a line: only the line's end is wanted.
    if (n == 0 || nowhere_) return {n == 0 ? from : npos, lineBytes::findLineEnd(text, from)};
    const char* const p = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    const WordEnds wordEnds{load(firstFolds_), load(firstValues_), load(lastFolds_), load(lastValues_)};
    // Sixteen starts at a time, while their last bytes lie within the text; once the word is
    // found, the rest of the line is only looked through for its end.
    for (; i + n + 15 <= size; i += 16) {
        const unsigned ends = lineEndLanes(p + i);
        unsigned hits = wordEnds.candidates(p + i, n);
        // Starts before the line end only: the word holds no CR or LF, so none that holds one
        // can match anyway.
        if (ends != 0) hits &= (ends & (0u - ends)) - 1;
        for (; hits != 0; hits &= hits - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
            if (standsAt(p + at, p + size)) {
                const std::size_t end = ends != 0 ? i + static_cast<std::size_t>(__builtin_ctz(ends))
                                                  : lineBytes::findLineEnd(text, i + 16);
                return {at, end};
            }
        }
        if (ends != 0) return {npos, i + static_cast<std::size_t>(__builtin_ctz(ends))};
    }
#endif
    for (; i < size && !isLineEnd(p[i]); ++i) {
        // The word holds no line end, so its line goes on past it.
        if (i + n <= size && first_.matches(p[i]) && last_.matches(p[i + n - 1]) && standsAt(p + i, p + size)) {
            return {i, lineBytes::findLineEnd(text, i + n)};
        }
    }
    return {npos, i};
}

#if defined(__SSE2__)
// Whether the word stands in [from, end), a line that holds no line end, with at least sixteen
// bytes of text after `end` for the sixteen-byte looks.
inline __attribute__((always_inline)) bool TextFinder::lineHolds(const char* p, std::size_t from,
                                                                 std::size_t end) const {
    const std::size_t n = word_.size();
    if (end - from < n) return false;
    const std::size_t lastStart = end - n;
    const WordEnds wordEnds{load(firstFolds_), load(firstValues_), load(lastFolds_), load(lastValues_)};
    for (std::size_t j = from; j <= lastStart; j += 16) {
        unsigned hits = wordEnds.candidates(p + j, n);
        if (lastStart - j < 15) hits &= (2u << (lastStart - j)) - 1;
        for (; hits != 0; hits &= hits - 1) {
            if (standsAt(p + j + static_cast<std::size_t>(__builtin_ctz(hits)), p + end + 16)) return true;
        }
    }
    return false;
}

// The lines that end in the sixty-four bytes from `i`, whose CRs and LFs are the bits of `crs`
// and `lfs`, taken into the stretch; false at the first that does not hold the word or end in
// CR LF. `carried` is the LF of a CR LF split between two chunks, at bit 0.
inline __attribute__((always_inline)) bool TextFinder::takeChunk(const char* p, std::size_t size, std::size_t i,
                                                                 std::uint64_t crs, std::uint64_t lfs,
                                                                 std::uint64_t& carried, Stretch& stretch) const {
    std::uint64_t ends = (crs | lfs) & ~carried;
    carried = 0;
    for (; ends != 0; ends &= ends - 1) {
        const int e = __builtin_ctzll(ends);
        const std::size_t end = i + static_cast<std::size_t>(e);
        // Near the end of the text the line is left to lookAtLine.
        if (end + 16 > size) return false;
        const bool crLf = (crs >> e & 1) != 0 && (e < 63 ? (lfs >> (e + 1) & 1) != 0 : p[end + 1] == '\n');
        if (!crLf || !lineHolds(p, stretch.end, end)) return false;
        stretch.end = end + 2;
        ++stretch.lines;
        if (e < 63) {
            ends &= ~(std::uint64_t{1} << (e + 1));
        } else {
            carried = 1;
        }
    }
    return true;
}
#endif

// The line ends are found sixty-four bytes at a time, from masks that need no line's end to be
// known first; then each line is looked through for the word from its start. So no load waits
// for where the line before ended, and the processor runs ahead from line to line.
// A NUL or a 26 is watched for in a vector of the least bytes seen, each also taken XOR 26: a
// zero there at the end means one of them stood somewhere in the chunks looked at.
TextFinder::Stretch TextFinder::crLfLinesHoldingNarrow(std::string_view text, std::size_t from) const {
    Stretch stretch{from, 0, from, false};
#if defined(__SSE2__)
    if (word_.empty() || nowhere_) return stretch;
    const char* const p = text.data();
    const std::size_t size = text.size();
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i eof = _mm_set1_epi8(lineBytes::endOfFile);
    __m128i least = _mm_set1_epi8(-1);
    std::uint64_t carried = 0;
    std::size_t i = from;
    for (; i + 64 <= size; i += 64) {
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = load(p + i + 16 * k);
            least = _mm_min_epu8(least, _mm_min_epu8(v, _mm_xor_si128(v, eof)));
            crs |= std::uint64_t{mask(_mm_cmpeq_epi8(v, cr))} << (16 * k);
            lfs |= std::uint64_t{mask(_mm_cmpeq_epi8(v, lf))} << (16 * k);
        }
        if (!takeChunk(p, size, i, crs, lfs, carried, stretch)) {
            i += 64;
            break;
        }
    }
    stretch.looked = i;
    stretch.nulOrEof = mask(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
#else
    static_cast<void>(text);
#endif
    return stretch;
}

#if defined(__x86_64__)
namespace {
std::uint64_t lanes32(__m256i matches) __attribute__((target("avx2")));
std::uint64_t lanes32(__m256i matches) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(matches)); }
}  // namespace

// The same with thirty-two bytes a step, where the processor has them.
__attribute__((target("avx2"))) TextFinder::Stretch TextFinder::crLfLinesHoldingWide(std::string_view text,
                                                                                      std::size_t from) const {
    Stretch stretch{from, 0, from, false};
    if (word_.empty() || nowhere_) return stretch;
    const char* const p = text.data();
    const std::size_t size = text.size();
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i eof = _mm256_set1_epi8(lineBytes::endOfFile);
    __m256i least = _mm256_set1_epi8(-1);
    std::uint64_t carried = 0;
    std::size_t i = from;
    for (; i + 64 <= size; i += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        least = _mm256_min_epu8(least, _mm256_min_epu8(_mm256_min_epu8(low, _mm256_xor_si256(low, eof)),
                                                       _mm256_min_epu8(high, _mm256_xor_si256(high, eof))));
        const std::uint64_t crs = lanes32(_mm256_cmpeq_epi8(low, cr)) | lanes32(_mm256_cmpeq_epi8(high, cr)) << 32;
        const std::uint64_t lfs = lanes32(_mm256_cmpeq_epi8(low, lf)) | lanes32(_mm256_cmpeq_epi8(high, lf)) << 32;
        if (!takeChunk(p, size, i, crs, lfs, carried, stretch)) {
            i += 64;
            break;
        }
    }
    stretch.looked = i;
    stretch.nulOrEof = lanes32(_mm256_cmpeq_epi8(least, _mm256_setzero_si256())) != 0;
    return stretch;
}
#endif

TextFinder::Stretch TextFinder::crLfLinesHolding(std::string_view text, std::size_t from) const {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return crLfLinesHoldingWide(text, from);
#endif
    return crLfLinesHoldingNarrow(text, from);
}
