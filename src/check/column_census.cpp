#include "check/column_census.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A column setting is a 16-bit number, so no column beyond this can be configured.
constexpr std::size_t lastColumn = std::numeric_limits<std::int16_t>::max();

// Bits 0-15 of each mask for the 16 bytes at p: digits, capital letters, blanks.
void classify16(const unsigned char* p, unsigned& digits, unsigned& capitals, unsigned& blanks) {
#if defined(__SSE2__)
    // "c - base < count" unsigned, with signed compares: both sides shifted by 128.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i d = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(v, _mm_set1_epi8('0')), flip),
                                     _mm_set1_epi8(static_cast<char>(10 - 128)));
    const __m128i c = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(v, _mm_set1_epi8('A')), flip),
                                     _mm_set1_epi8(static_cast<char>(26 - 128)));
    digits = static_cast<unsigned>(_mm_movemask_epi8(d));
    capitals = static_cast<unsigned>(_mm_movemask_epi8(c));
    blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
#else
    digits = capitals = blanks = 0;
    for (unsigned i = 0; i < 16; ++i) {
        if (static_cast<unsigned>(p[i] - '0') < 10u) digits |= 1u << i;
        if (static_cast<unsigned>(p[i] - 'A') < 26u) capitals |= 1u << i;
        if (p[i] == ' ') blanks |= 1u << i;
    }
#endif
}

struct ByteMasks {
    std::uint64_t digit = 0;
    std::uint64_t capital = 0;
    std::uint64_t blank = 0;
};

}  // namespace

// A line is looked at as bit masks of its digits, capitals and blanks, 64 columns to a word: an
// area code is three digit bits in a row, a state a blank bit and two capital bits. The census
// then costs a few word operations per 64 columns, far less than a look at each column.
ColumnCensus::ColumnCensus(int areaColumn, int stateColumn) : areaColumn_(areaColumn), stateColumn_(stateColumn) {}

// The configured column and the promising ones, for a kind whose column is set: only those can
// be reported. The counts of the others are dropped, so that no column is reported with a count
// that stopped early.
void ColumnCensus::chooseFollowed() {
    flushAll();
    const std::size_t wanted = static_cast<std::size_t>(std::max({areaColumn_, stateColumn_, 0}));
    if (area_.size() < wanted) {
        area_.resize(wanted);
        state_.resize(wanted);
    }
    // A state needs the blank before it, so its column 1 (index 0) is never followed.
    auto choose = [](std::vector<std::uint64_t>& counts, int configured, std::size_t lowest,
                     std::array<std::size_t, Followed::most>& followed, bool& othersDropped) {
        std::size_t count = 0;
        const std::size_t own = configured >= 1 ? static_cast<std::size_t>(configured - 1) : counts.size();
        // Other columns are reported only for a configured column that is off; one that most
        // of these lines fit goes on alone, so a list laid out as configured costs no more.
        othersDropped = configured >= 1 && own >= lowest && counts[own] * 2 >= surveyedLines;
        if (configured >= 1) {
            if (own >= lowest) followed[count++] = own;
            const std::size_t promisingCount = othersDropped ? 0 : promisingMost;
            // The best first, then the others at least half of the lines fit, the most fitting first.
            std::vector<std::size_t> promising;
            for (std::size_t i = lowest; i < counts.size(); ++i)
                if (i != own && counts[i] > 0) promising.push_back(i);
            std::stable_sort(promising.begin(), promising.end(),
                             [&counts](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
            for (std::size_t k = 0; k < promising.size() && k < promisingCount; ++k) {
                if (k > 0 && counts[promising[k]] * 2 < surveyedLines) break;
                followed[count++] = promising[k];
            }
        }
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (std::find(followed.begin(), followed.begin() + static_cast<std::ptrdiff_t>(count), i) ==
                followed.begin() + static_cast<std::ptrdiff_t>(count))
                counts[i] = 0;
        return count;
    };
    followed_.areaCount = choose(area_, areaColumn_, 0, followed_.area, areaOthersDropped_);
    followed_.stateCount = choose(state_, stateColumn_, 1, followed_.state, stateOthersDropped_);
}

void ColumnCensus::addHits(const Followed& counted) {
    for (std::size_t k = 0; k < counted.areaCount; ++k) area_[counted.area[k]] += counted.areaHits[k];
    for (std::size_t k = 0; k < counted.stateCount; ++k) state_[counted.state[k]] += counted.stateHits[k];
}

void ColumnCensus::countEveryColumn(std::string_view line) {
    // Two bytes more than the last column, so a code that starts there still counts.
    const std::size_t n = std::min(line.size(), lastColumn + 2);
    const std::size_t words = (n + 63) / 64;
    if (areaPlanes_.size() < words) {
        flushAll();
        areaPlanes_.resize(words);
        statePlanes_.resize(words);
        area_.resize(words * 64);
        state_.resize(words * 64);
    }
    const std::size_t pieces = (n + 15) / 16;
    if (padded_.size() < n + 16) padded_.resize(n + 16);
    unsigned char* const bytes = padded_.data();
    std::memcpy(bytes, line.data(), n);
    std::memset(bytes + n, 0, 16);  // a fixed size: one store, not a call

    // The masks of word w, from its up to four 16-byte pieces.
    auto masksOf = [bytes, pieces](std::size_t w, ByteMasks& masks) {
        masks = ByteMasks{};
        const std::size_t last = std::min(pieces, 4 * w + 4);
        for (std::size_t k = 4 * w; k < last; ++k) {
            unsigned digits = 0, capitals = 0, blanks = 0;
            classify16(bytes + 16 * k, digits, capitals, blanks);
            const unsigned shift = 16 * (k % 4);
            masks.digit |= std::uint64_t{digits} << shift;
            masks.capital |= std::uint64_t{capitals} << shift;
            masks.blank |= std::uint64_t{blanks} << shift;
        }
    };
    ByteMasks current;
    ByteMasks next;
    masksOf(0, current);
    std::uint64_t blankBefore = 0;  // the blank bit of the byte before this word
    for (std::size_t w = 0; w < words; ++w) {
        masksOf(w + 1, next);  // nothing past the last word: the look-ahead is empty
        const std::uint64_t d = current.digit;
        const std::uint64_t c = current.capital;
        const std::uint64_t d1 = (d >> 1) | (next.digit << 63);
        const std::uint64_t d2 = (d >> 2) | (next.digit << 62);
        const std::uint64_t c1 = (c >> 1) | (next.capital << 63);
        add(areaPlanes_[w], d & d1 & d2);
        add(statePlanes_[w], ((current.blank << 1) | blankBefore) & c & c1);
        blankBefore = current.blank >> 63;
        current = next;
    }
    // A count in the planes must stay below 2^16.
    if (++linesInPlanes_ == (std::uint64_t{1} << planeCount) - 1) flushAll();
}

void ColumnCensus::finish() {
    flushAll();
    addHits(followed_);
    followed_.areaHits = followed_.stateHits = {};
}

void ColumnCensus::add(Planes& planes, std::uint64_t mask) {
    for (unsigned k = 0; mask != 0 && k < planeCount; ++k) {
        const std::uint64_t carry = planes[k] & mask;
        planes[k] ^= mask;
        mask = carry;
    }
}

void ColumnCensus::flush(std::vector<Planes>& planes, std::vector<std::uint64_t>& counts) {
    for (std::size_t w = 0; w < planes.size(); ++w) {
        for (unsigned k = 0; k < planeCount; ++k) {
            for (std::uint64_t bits = planes[w][k]; bits != 0; bits &= bits - 1)
                counts[w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))] += std::uint64_t{1} << k;
            planes[w][k] = 0;
        }
    }
}

void ColumnCensus::flushAll() {
    flush(areaPlanes_, area_);
    flush(statePlanes_, state_);
    linesInPlanes_ = 0;
}

std::uint64_t ColumnCensus::at(const std::vector<std::uint64_t>& counts, int column) {
    if (column < 1 || static_cast<std::size_t>(column) > counts.size()) return 0;
    return counts[static_cast<std::size_t>(column - 1)];
}

int ColumnCensus::best(const std::vector<std::uint64_t>& counts) {
    const auto top = std::max_element(counts.begin(), counts.end());
    if (top == counts.end() || *top == 0) return 0;
    return static_cast<int>(top - counts.begin()) + 1;
}

std::vector<int> ColumnCensus::fitting(const std::vector<std::uint64_t>& counts, std::uint64_t lines) {
    std::vector<int> columns;
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > 0 && counts[i] >= lines) columns.push_back(static_cast<int>(i) + 1);
    return columns;
}
