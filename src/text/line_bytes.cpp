#include "text/line_bytes.h"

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

const char* findNulOrEnd(const char* p, const char* e) {
#if defined(__SSE2__)
    for (; e - p >= 16; p += 16) {
        const __m128i v = load(p);
        const int mask = lanes(_mm_or_si128(is(v, nul), is(v, endOfFile)));
        if (mask != 0) return first(p, mask);
    }
#endif
    while (p < e && !isNulOrEnd(*p)) ++p;
    return p;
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
    for (; e - p >= 16; p += 16) {
        const __m128i v = load(p);
        const int mask = lanes(_mm_or_si128(is(v, carriageReturn), is(v, lineFeed)));
        if (mask != 0) return static_cast<std::size_t>(first(p, mask) - begin);
    }
#endif
    while (p < e && !isLineEnd(*p)) ++p;
    return static_cast<std::size_t>(p - begin);
}

const char* findLastLineEnd(const char* p, const char* e) {
#if defined(__SSE2__)
    for (; e - p >= 16; e -= 16) {
        const __m128i v = load(e - 16);
        const int mask = lanes(_mm_or_si128(is(v, carriageReturn), is(v, lineFeed)));
        if (mask != 0) return e - 16 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
    }
#endif
    while (e > p) {
        if (isLineEnd(*--e)) return e;
    }
    return nullptr;
}

}  // namespace lineBytes
