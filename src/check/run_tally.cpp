#include "check/run_tally.h"

#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/line_bytes.h"

// GCC would pack the four counts of a word into one vector register, and the moves in and out
// cost more than the four adds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace {

struct EndMasks {
    std::uint64_t cr;
    std::uint64_t lf;
    std::uint64_t nulOrEof;  // looked for only in a run the reader has not read yet
};

// What the words of a run add up to, and what one word hands the next.
struct Tally {
    std::uint64_t cr = 0;  // every CR, those of a CR LF too
    std::uint64_t lf = 0;  // every LF, those of a CR LF too
    std::uint64_t crLf = 0;
    std::uint64_t nonEmpty = 0;  // counted from the masks where no step is taken for each line
    std::uint64_t empty = 0;     // counted in the steps, where they are taken
    std::uint64_t nulOrEof = 0;   // a NUL or a 26 stands somewhere in the words
    std::uint64_t crBefore = 0;   // the byte before the word is a CR
    std::uint64_t endBefore = 1;  // the byte before the word is a CR or an LF: the run starts a line
};

// The steps a line costs, for the lines of a run read as data: each one's columns counted.
// Nothing for the lines before the data, whose non-empty ones are not counted either.
struct NoLineSteps {
    static constexpr bool watchesNulAndEof = false;
    static constexpr bool walksLines = false;
    static constexpr bool countsNonEmpty = false;
    void lineEndsAt(const char*) {}
    const char* lineStart = nullptr;
};

// Data lines with no column followed: only the non-empty ones counted, from the masks.
struct NonEmptySteps {
    static constexpr bool watchesNulAndEof = false;
    static constexpr bool walksLines = false;
    static constexpr bool countsNonEmpty = true;
    void lineEndsAt(const char*) {}
    const char* lineStart = nullptr;
};

// Any number of followed columns.
struct FollowedSteps {
    static constexpr bool watchesNulAndEof = false;
    static constexpr bool walksLines = true;
    static constexpr bool countsNonEmpty = true;
    __attribute__((always_inline)) void lineEndsAt(const char* end) {
        followed->countEnded(lineStart, static_cast<std::size_t>(end - lineStart));
    }
    const char* lineStart;
    ColumnCensus::Followed* followed;
};

// At most one area and one state column, as for a list laid out as configured: the two tests
// stay in registers. A column not followed stands where no line reaches.
struct OneColumnEachSteps {
    static constexpr bool watchesNulAndEof = false;
    static constexpr bool walksLines = true;
    static constexpr bool countsNonEmpty = true;
    static constexpr std::size_t nowhere = std::numeric_limits<std::size_t>::max() / 2;
    explicit OneColumnEachSteps(const char* start, const ColumnCensus::Followed& followed)
        : lineStart(start),
          area(followed.areaCount == 1 ? followed.area[0] : nowhere),
          state(followed.stateCount == 1 ? followed.state[0] : nowhere) {}
    __attribute__((always_inline)) void lineEndsAt(const char* end) {
        static constexpr char noBytes[4] = {};
        const auto n = static_cast<std::size_t>(end - lineStart);
        areaHits += codeBytes::threeDigits(codeBytes::load4(area + 2 < n ? lineStart + area : noBytes));
        stateHits += codeBytes::blankAndTwoCapitals(codeBytes::load4(state + 1 < n ? lineStart + state - 1 : noBytes));
    }
    const char* lineStart;
    std::size_t area;
    std::size_t state;
    std::uint64_t areaHits = 0;
    std::uint64_t stateHits = 0;
};

// The same steps over lines the reader has only shown: whether a NUL or a 26 stands among
// them is looked for in the same pass.
template <typename Steps>
struct Watching : Steps {
    using Steps::Steps;
    Watching() = default;
    explicit Watching(const Steps& steps) : Steps(steps) {}
    static constexpr bool watchesNulAndEof = true;
};

// One word of 64 bytes at p, its masks made from the bytes at p or from a padded copy. A line
// ends at a CR, or at an LF that no CR comes just before; it is empty when the byte before its
// end is a CR or an LF too, or the run starts with its end.
template <typename Steps>
__attribute__((always_inline)) inline void tallyWord(EndMasks m, const char* p, Tally& t, Steps& steps) {
    const std::uint64_t crBefore = m.cr << 1 | t.crBefore;
    const std::uint64_t lfOfCrLf = m.lf & crBefore;
    const std::uint64_t ends = m.cr | (m.lf & ~crBefore);
    const std::uint64_t endBefore = (m.cr | m.lf) << 1 | t.endBefore;
    t.cr += static_cast<std::uint64_t>(__builtin_popcountll(m.cr));
    t.lf += static_cast<std::uint64_t>(__builtin_popcountll(m.lf));
    t.crLf += static_cast<std::uint64_t>(__builtin_popcountll(lfOfCrLf));
    // Where a step is taken for each line anyway, it counts the empty ones more cheaply.
    if constexpr (Steps::countsNonEmpty && !Steps::walksLines)
        t.nonEmpty += static_cast<std::uint64_t>(__builtin_popcountll(ends & ~endBefore));
    if constexpr (Steps::walksLines) {
        // After a CR whose LF is the next byte, the next line starts a byte later; when that LF
        // opens this word, the start that the word before set moves on now.
        const std::uint64_t pairedCr = lfOfCrLf >> 1;
        steps.lineStart += lfOfCrLf & 1;
        for (std::uint64_t e = ends; e != 0; e &= e - 1) {
            const auto at = static_cast<unsigned>(__builtin_ctzll(e));
            t.empty += p + at == steps.lineStart;
            steps.lineEndsAt(p + at);
            steps.lineStart = p + at + 1 + ((pairedCr >> at) & 1);
        }
    }
    if constexpr (Steps::watchesNulAndEof) t.nulOrEof |= m.nulOrEof;
    t.crBefore = m.cr >> 63;
    t.endBefore = (m.cr | m.lf) >> 63;
}

template <bool watch>
EndMasks endMasksPlain(const char* p) {
    EndMasks m{0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        m.cr |= std::uint64_t{p[i] == lineBytes::carriageReturn} << i;
        m.lf |= std::uint64_t{p[i] == lineBytes::lineFeed} << i;
        if constexpr (watch) m.nulOrEof |= std::uint64_t{p[i] == lineBytes::nul || p[i] == lineBytes::endOfFile} << i;
    }
    return m;
}

// Each of these tallies the words from p to stop and then, when there is a tail, the word at
// stop with its masks made from the tail. The tallies are kept in locals: updated through the
// references, every word would wait on the store of the one before.
template <typename Steps>
void wordsPlain(const char* p, const char* stop, const char* tail, Tally& tally, Steps& steps) {
    Tally t = tally;
    Steps s = steps;
    for (; p != stop; p += 64) tallyWord(endMasksPlain<Steps::watchesNulAndEof>(p), p, t, s);
    if (tail != nullptr) tallyWord(endMasksPlain<Steps::watchesNulAndEof>(tail), p, t, s);
    tally = t;
    steps = s;
}

#if defined(__SSE2__)
template <bool watch>
inline EndMasks endMasksSse2(const char* p) {
    const __m128i cr = _mm_set1_epi8(lineBytes::carriageReturn);
    const __m128i lf = _mm_set1_epi8(lineBytes::lineFeed);
    EndMasks m{0, 0, 0};
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto bits = [k](__m128i hits) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * k);
        };
        m.cr |= bits(_mm_cmpeq_epi8(v, cr));
        m.lf |= bits(_mm_cmpeq_epi8(v, lf));
        if constexpr (watch)
            m.nulOrEof |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                            _mm_cmpeq_epi8(v, _mm_set1_epi8(lineBytes::endOfFile))));
    }
    return m;
}

template <typename Steps>
void wordsSse2(const char* p, const char* stop, const char* tail, Tally& tally, Steps& steps) {
    Tally t = tally;
    Steps s = steps;
    for (; p != stop; p += 64) tallyWord(endMasksSse2<Steps::watchesNulAndEof>(p), p, t, s);
    if (tail != nullptr) tallyWord(endMasksSse2<Steps::watchesNulAndEof>(tail), p, t, s);
    tally = t;
    steps = s;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZANDROFT_TALLY_WIDE 1
// Wider registers where the processor has them, chosen when the program starts: the check
// looks at every byte of a list.
__attribute__((target("avx2"))) inline std::uint64_t bits(__m256i hits) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))};
}

// NUL and 26 watched as for AVX-512 below.
template <bool watch>
__attribute__((target("avx2"))) inline EndMasks endMasksAvx2(const char* p, __m256i& least) {
    const __m256i cr = _mm256_set1_epi8(lineBytes::carriageReturn);
    const __m256i lf = _mm256_set1_epi8(lineBytes::lineFeed);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    if constexpr (watch) {
        const __m256i eof = _mm256_set1_epi8(lineBytes::endOfFile);
        least = _mm256_min_epu8(least, _mm256_min_epu8(_mm256_min_epu8(low, _mm256_xor_si256(low, eof)),
                                                       _mm256_min_epu8(high, _mm256_xor_si256(high, eof))));
    }
    return {bits(_mm256_cmpeq_epi8(low, cr)) | bits(_mm256_cmpeq_epi8(high, cr)) << 32,
            bits(_mm256_cmpeq_epi8(low, lf)) | bits(_mm256_cmpeq_epi8(high, lf)) << 32, 0};
}

template <typename Steps>
__attribute__((target("avx2,popcnt,bmi,bmi2"))) void wordsAvx2(const char* p, const char* stop, const char* tail, Tally& tally, Steps& steps) {
    Tally t = tally;
    Steps s = steps;
    __m256i least = _mm256_set1_epi8(-1);
    for (; p != stop; p += 64) tallyWord(endMasksAvx2<Steps::watchesNulAndEof>(p, least), p, t, s);
    if (tail != nullptr) tallyWord(endMasksAvx2<Steps::watchesNulAndEof>(tail, least), p, t, s);
    if constexpr (Steps::watchesNulAndEof) t.nulOrEof |= bits(_mm256_cmpeq_epi8(least, _mm256_setzero_si256()));
    tally = t;
    steps = s;
}

// A NUL or a 26 is watched for in a vector of the least bytes seen, each also taken XOR 26:
// a zero there at the end means one of them stood somewhere. That costs less than masks of
// their own in every word, and which bytes they are is left to the reader.
template <bool watch>
__attribute__((target("avx512bw"))) inline EndMasks endMasksAvx512(const char* p, __m512i& least) {
    const __m512i v = _mm512_loadu_si512(p);
    if constexpr (watch)
        least = _mm512_min_epu8(least, _mm512_min_epu8(v, _mm512_xor_si512(v, _mm512_set1_epi8(lineBytes::endOfFile))));
    return {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(lineBytes::carriageReturn)),
            _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(lineBytes::lineFeed)), 0};
}

template <typename Steps>
__attribute__((target("avx512bw,popcnt,bmi,bmi2"))) void wordsAvx512(const char* p, const char* stop, const char* tail, Tally& tally, Steps& steps) {
    Tally t = tally;
    Steps s = steps;
    __m512i least = _mm512_set1_epi8(-1);
    for (; p != stop; p += 64) tallyWord(endMasksAvx512<Steps::watchesNulAndEof>(p, least), p, t, s);
    if (tail != nullptr) tallyWord(endMasksAvx512<Steps::watchesNulAndEof>(tail, least), p, t, s);
    if constexpr (Steps::watchesNulAndEof) t.nulOrEof |= _mm512_cmpeq_epi8_mask(least, _mm512_setzero_si512());
    tally = t;
    steps = s;
}
#endif

template <typename Steps>
using Words = void (*)(const char*, const char*, const char*, Tally&, Steps&);

// Whether this build has the way and this processor its instructions.
bool runs(TallyWidth width) {
    switch (width) {
        case TallyWidth::plain: return true;
#if defined(__SSE2__)
        case TallyWidth::sse2: return true;
#endif
#if defined(ZANDROFT_TALLY_WIDE)
        case TallyWidth::avx2: return __builtin_cpu_supports("avx2");
        case TallyWidth::avx512bw: return __builtin_cpu_supports("avx512bw");
#endif
        default: return false;
    }
}

// The widest, chosen on the first tally; only useTallyWidth changes it. A load and a jump for
// each run, which is many lines long.
TallyWidth& widthInUse() {
    static TallyWidth width = bestTallyWidth();
    return width;
}

template <typename Steps>
Words<Steps> wordsOf(TallyWidth width) {
    switch (width) {
#if defined(ZANDROFT_TALLY_WIDE)
        case TallyWidth::avx512bw: return wordsAvx512<Steps>;
        case TallyWidth::avx2: return wordsAvx2<Steps>;
#endif
#if defined(__SSE2__)
        case TallyWidth::sse2: return wordsSse2<Steps>;
#endif
        default: return wordsPlain<Steps>;
    }
}

// The whole words of the run in place; the last few bytes, less than a word, in a copy padded
// with blanks, which are neither line ends nor bytes the reader drops. Nothing when the steps
// watch for a NUL or a 26 and one stands in the run.
template <typename Steps>
std::optional<RunTally> tally(std::string_view run, Steps& steps) {
    const Words<Steps> words = wordsOf<Steps>(widthInUse());
    const char* const bytes = run.data();
    const char* const end = bytes + run.size();
    const std::size_t whole = run.size() / 64;
    Tally t;
    const std::size_t rest = run.size() % 64;
    char tail[64];
    if (rest > 0) {
        std::memset(tail, ' ', sizeof tail);
        std::memcpy(tail, bytes + 64 * whole, rest);
    }
    words(bytes, bytes + 64 * whole, rest > 0 ? tail : nullptr, t, steps);
    if (t.nulOrEof != 0) return std::nullopt;
    RunTally result;
    result.ends.crLf = t.crLf;
    result.ends.cr = t.cr - t.crLf;
    result.ends.lf = t.lf - t.crLf;
    result.lines = t.cr + t.lf - t.crLf;
    if constexpr (Steps::countsNonEmpty) result.nonEmptyLines = Steps::walksLines ? result.lines - t.empty : t.nonEmpty;
    // The file's last line, without a line end.
    if (!run.empty() && end[-1] != lineBytes::carriageReturn && end[-1] != lineBytes::lineFeed) {
        ++result.lines;
        if constexpr (Steps::countsNonEmpty) ++result.nonEmptyLines;
    }
    return result;
}

template <typename Steps, bool watch>
using Maybe = std::conditional_t<watch, Watching<Steps>, Steps>;

// The data lines, with the followed columns' hits added only for a run counted to its end.
template <bool watch>
std::optional<RunTally> tallyData(std::string_view run, ColumnCensus::Followed& followed) {
    if (followed.areaCount + followed.stateCount == 0) {
        Maybe<NonEmptySteps, watch> none;
        return tally(run, none);
    }
    std::optional<RunTally> result;
    ColumnCensus::Followed counted = followed;
    const char* lastStart = nullptr;
    if (followed.areaCount <= 1 && followed.stateCount <= 1) {
        Maybe<OneColumnEachSteps, watch> steps(run.data(), followed);
        result = tally(run, steps);
        if (followed.areaCount == 1) counted.areaHits[0] += steps.areaHits;
        if (followed.stateCount == 1) counted.stateHits[0] += steps.stateHits;
        lastStart = steps.lineStart;
    } else {
        Maybe<FollowedSteps, watch> steps{FollowedSteps{run.data(), &counted}};
        result = tally(run, steps);
        lastStart = steps.lineStart;
    }
    if (!result) return result;
    const bool unended = !run.empty() && run.back() != lineBytes::carriageReturn && run.back() != lineBytes::lineFeed;
    if (unended) counted.count(lastStart, static_cast<std::size_t>(run.data() + run.size() - lastStart));
    followed = counted;
    return result;
}

}  // namespace

TallyWidth bestTallyWidth() {
    for (const TallyWidth width : {TallyWidth::avx512bw, TallyWidth::avx2, TallyWidth::sse2})
        if (runs(width)) return width;
    return TallyWidth::plain;
}

bool useTallyWidth(TallyWidth width) {
    if (!runs(width)) return false;
    widthInUse() = width;
    return true;
}

RunTally tallyLines(std::string_view run) {
    NoLineSteps none;
    return *tally(run, none);
}

RunTally tallyDataLines(std::string_view run, ColumnCensus::Followed& followed) { return *tallyData<false>(run, followed); }

std::optional<RunTally> tallyShownDataLines(std::string_view run, ColumnCensus::Followed& followed) {
    return tallyData<true>(run, followed);
}
