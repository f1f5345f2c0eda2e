#include "text/line_bytes.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lineBytes {

namespace {

#if defined(__SSE2__)
__m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i is(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
int lanes(__m128i hits) { return _mm_movemask_epi8(hits); }
const char* first(const char* p, int mask) { return p + __builtin_ctz(static_cast<unsigned>(mask)); }
#endif

bool isLineEnd(char c) { return c == carriageReturn || c == lineFeed; }
bool isNulOrEnd(char c) { return c == nul || c == endOfFile; }

}  // namespace

const char* findSpecial(const char* p, const char* e) {
#if defined(__SSE2__)
    for (; e - p >= 16; p += 16) {
        const __m128i v = load(p);
        const int mask = lanes(_mm_or_si128(_mm_or_si128(is(v, carriageReturn), is(v, lineFeed)),
                                            _mm_or_si128(is(v, nul), is(v, endOfFile))));
        if (mask != 0) return first(p, mask);
    }
#endif
    while (p < e && !isLineEnd(*p) && !isNulOrEnd(*p)) ++p;
    return p;
}

// Two passes of memchr, which the C library runs on the widest registers the processor has:
// this scan covers the whole of every block read.
const char* findNulOrEnd(const char* p, const char* e) {
    const auto size = static_cast<std::size_t>(e - p);
    const void* const nulAt = std::memchr(p, nul, size);
    const char* const stop = nulAt != nullptr ? static_cast<const char*>(nulAt) : e;
    const void* const endAt = std::memchr(p, endOfFile, static_cast<std::size_t>(stop - p));
    return endAt != nullptr ? static_cast<const char*>(endAt) : stop;
}

const char* skipNuls(const char* p, const char* e) {
#if defined(__SSE2__)
    for (; e - p >= 16; p += 16) {
        const int mask = lanes(is(load(p), nul)) ^ 0xFFFF;
        if (mask != 0) return first(p, mask);
    }
#endif
    while (p < e && *p == nul) ++p;
    return p;
}

std::size_t findLineEnd(std::string_view text, std::size_t from) {
    const char* const begin = text.data();
    const char* p = begin + from;
    const char* const e = begin + text.size();
#if defined(__SSE2__)
    // Thirty-two bytes a step: a list line is looked through in two or three.
    for (; e - p >= 32; p += 32) {
        const __m128i low = load(p);
        const __m128i high = load(p + 16);
        const int mask = lanes(_mm_or_si128(is(low, carriageReturn), is(low, lineFeed))) |
                         lanes(_mm_or_si128(is(high, carriageReturn), is(high, lineFeed))) << 16;
        if (mask != 0) return static_cast<std::size_t>(first(p, mask) - begin);
    }
    for (; e - p >= 16; p += 16) {
        const __m128i v = load(p);
        const int mask = lanes(_mm_or_si128(is(v, carriageReturn), is(v, lineFeed)));
        if (mask != 0) return static_cast<std::size_t>(first(p, mask) - begin);
    }
#endif
    while (p < e && !isLineEnd(*p)) ++p;
    return static_cast<std::size_t>(p - begin);
}

std::size_t findLastLineEnd(std::string_view text, std::size_t from, std::size_t to) {
    const char* const begin = text.data();
#if defined(__SSE2__)
    // Sixteen bytes ending at `to`, also when fewer of them lie in [from, to): those before
    // `from` are still in the text and are masked off. A hit's line starts a few columns back.
    for (; to > from && to >= 16; to -= 16) {
        const __m128i v = load(begin + to - 16);
        int mask = lanes(_mm_or_si128(is(v, carriageReturn), is(v, lineFeed)));
        if (to - from < 16) mask &= ~((1 << (16 - static_cast<int>(to - from))) - 1);
        if (mask != 0) return to - 16 + static_cast<std::size_t>(31 - __builtin_clz(static_cast<unsigned>(mask)));
        if (to - from <= 16) return std::string_view::npos;
    }
#endif
    while (to > from) {
        if (isLineEnd(begin[--to])) return to;
    }
    return std::string_view::npos;
}

}  // namespace lineBytes
