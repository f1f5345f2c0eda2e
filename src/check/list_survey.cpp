#include "check/list_survey.h"


#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/door_config.h"
#include "search/start_mark.h"
#include "text/line_bytes.h"
#include "text/text_file.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The lines of a run of whole lines, a CR LF counted once.
std::uint64_t linesIn(std::string_view run) {
    std::uint64_t lines = 0;
    for (std::size_t at = 0; at < run.size(); at = lineBytes::afterLineEnd(run, lineBytes::findLineEnd(run, at)))
        ++lines;
    return lines;
}

// Hands `onByte` the position of every CR and LF in [bytes, bytes + n), in order, 64 bytes at a
// time: most pieces of 64 hold one line end or none, so the loop over the found bits is short.
template <typename OnByte>
inline void forEachLineEndByteFrom(std::size_t at, const char* bytes, std::size_t n, OnByte&& onByte) {
    for (; at < n; ++at)
        if (bytes[at] == lineBytes::carriageReturn || bytes[at] == lineBytes::lineFeed) onByte(at);
}

#if defined(__SSE2__)
template <typename OnByte>
std::size_t lineEndBytesSse2(const char* bytes, std::size_t n, OnByte& onByte) {
    const __m128i cr = _mm_set1_epi8(lineBytes::carriageReturn);
    const __m128i lf = _mm_set1_epi8(lineBytes::lineFeed);
    auto endsIn16 = [&](std::size_t from) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))};
    };
    std::size_t at = 0;
    for (; at + 64 <= n; at += 64) {
        std::uint64_t found = endsIn16(at) | endsIn16(at + 16) << 16 | endsIn16(at + 32) << 32 | endsIn16(at + 48) << 48;
        for (; found != 0; found &= found - 1) onByte(at + static_cast<unsigned>(__builtin_ctzll(found)));
    }
    return at;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ZANDROFT_CHECK_AVX2 1
// The same with 32-byte registers, where the processor has them: the check reads every byte of
// a list, and this halves what that costs.
template <typename OnByte>
__attribute__((target("avx2"))) std::size_t lineEndBytesAvx2(const char* bytes, std::size_t n, OnByte& onByte) {
    const __m256i cr = _mm256_set1_epi8(lineBytes::carriageReturn);
    const __m256i lf = _mm256_set1_epi8(lineBytes::lineFeed);
    auto endsIn32 = [&](std::size_t from) __attribute__((target("avx2"))) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from));
        return std::uint64_t{static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf))))};
    };
    std::size_t at = 0;
    for (; at + 64 <= n; at += 64) {
        std::uint64_t found = endsIn32(at) | endsIn32(at + 32) << 32;
        for (; found != 0; found &= found - 1) onByte(at + static_cast<unsigned>(__builtin_ctzll(found)));
    }
    return at;
}
#endif

template <typename OnByte>
void forEachLineEndByte(const char* bytes, std::size_t n, OnByte&& onByte) {
    std::size_t at = 0;
#if defined(ZANDROFT_CHECK_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        at = lineEndBytesAvx2(bytes, n, onByte);
    } else {
        at = lineEndBytesSse2(bytes, n, onByte);
    }
#elif defined(__SSE2__)
    at = lineEndBytesSse2(bytes, n, onByte);
#endif
    forEachLineEndByteFrom(at, bytes, n, onByte);
}

// The lines of a run, each looked at where it lies in the reader's buffer: those from
// `dataFrom` on are data lines, those before it only counted. The line ends are found as bits,
// so a line costs one step of a bit loop rather than a search of its own. The kinds of the line
// ends go to the reader, which completes the count.
void surveyRun(TextFile& file, std::string_view run, std::size_t dataFrom, ListSurvey& survey) {
    // The tallies stay in locals over the run: stores to the survey would make every byte
    // loaded after them suspect of having changed.
    LineEndCounts ends;
    std::uint64_t lines = 0;
    std::uint64_t dataLines = 0;
    ColumnCensus& census = survey.columns;
    // Once the census follows its few columns and the samples are kept, a data line costs a
    // handful of byte tests.
    auto settled = [&] { return !census.surveying() && survey.samples.size() == ListSurvey::samplesKept; };
    bool fast = settled();
    ColumnCensus::Followed followed = census.followed();
    const char* const bytes = run.data();
    const std::size_t n = run.size();
    std::size_t lineStart = 0;
    // Inlined into the scan by force: a call per line would cost as much as the line's tests.
    auto dataLine = [&](std::size_t length) __attribute__((always_inline)) {
        if (fast) {
            ++dataLines;
            followed.count(bytes + lineStart, length);
            return;
        }
        ++survey.dataLines;
        const std::string_view line(bytes + lineStart, length);
        if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.emplace_back(line);
        census.countLine(line);
        if (settled()) {
            fast = true;
            followed = census.followed();
        }
    };
    auto lineEndsAt = [&](std::size_t at) __attribute__((always_inline)) {
        ++lines;
        if (lineStart >= dataFrom && at != lineStart) dataLine(at - lineStart);  // empty lines are skipped
        lineStart = at + 1;
        if (bytes[at] == lineBytes::lineFeed) {
            ++ends.lf;
        } else if (lineStart < n && bytes[lineStart] == lineBytes::lineFeed) {
            ++ends.crLf;
            ++lineStart;
        } else {
            ++ends.cr;
        }
    };
    forEachLineEndByte(bytes, n, [&](std::size_t at) __attribute__((always_inline)) {
        if (at >= lineStart) lineEndsAt(at);  // not the LF of a CR LF just taken
    });
    if (lineStart < n) {  // the file's last line, without a line end
        ++lines;
        if (lineStart >= dataFrom) dataLine(n - lineStart);
    }
    survey.lines += lines;
    survey.dataLines += dataLines;
    if (fast) census.addHits(followed);
    file.addRunLineEnds(ends);
}

}  // namespace

// The file is read as the search reads it: the header a line at a time, the preamble and the
// data in runs of whole lines, the end of the preamble found by the search's own start mark.
ListSurvey surveyList(TextFile& file, const ListEntry& entry) {
    ListSurvey survey;
    file.countLineEnds();
    survey.columns = ColumnCensus(entry.areaColumn, entry.stateColumn);
    const StartMark mark(entry.startMark);
    const bool markGiven = !entry.startMark.empty();
    const std::uint64_t headerLines = entry.headerLines > 0 ? static_cast<std::uint64_t>(entry.headerLines) : 0;

    std::string line;
    while (survey.headerLinesRead < headerLines && !file.atEnd()) {
        file.readTextLine(line);
        ++survey.lines;
        ++survey.headerLinesRead;
        if (survey.header.size() < ListSurvey::headerLinesShown) survey.header.push_back(line);
        if (markGiven && survey.firstMarkLine == 0 && mark.findIn(line) != npos) survey.firstMarkLine = survey.lines;
    }

    constexpr std::size_t noData = npos;
    while (survey.preambleEnd == 0) {
        const std::string_view run = file.readLineRun();
        if (run.empty()) break;
        const std::size_t at = mark.findIn(run);
        if (at == npos) {
            surveyRun(file, run, noData, survey);
            continue;
        }
        const std::size_t lastEnd = run.find_last_of("\r\n", at);
        const std::size_t markLineStart = lastEnd == npos ? 0 : lastEnd + 1;
        survey.preambleEnd = survey.lines + linesIn(run.substr(0, markLineStart)) + 1;
        if (survey.firstMarkLine == 0) survey.firstMarkLine = survey.preambleEnd;
        surveyRun(file, run, lineBytes::afterLineEnd(run, lineBytes::findLineEnd(run, at)), survey);
    }
    if (survey.preambleEnd != 0) {
        for (std::string_view run = file.readLineRun(); !run.empty(); run = file.readLineRun())
            surveyRun(file, run, 0, survey);
    }
    survey.columns.finish();
    survey.lineEnds = file.lineEnds();
    return survey;
}
