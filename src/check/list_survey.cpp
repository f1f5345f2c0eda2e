#include "check/list_survey.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/door_config.h"
#include "search/list_layout.h"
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

// Bit i of cr and lf: byte i of the 64 from p is a CR or an LF (fewer bytes count as neither).
void lineEndBits(const char* p, std::size_t available, std::uint64_t& cr, std::uint64_t& lf) {
    char padded[64];
    if (available < 64) {
        std::memcpy(padded, p, available);
        std::memset(padded + available, 0, 64 - available);
        p = padded;
    }
    cr = lf = 0;
#if defined(__SSE2__)
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(lineBytes::carriageReturn))));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(lineBytes::lineFeed))));
        cr |= std::uint64_t{crs} << (16 * k);
        lf |= std::uint64_t{lfs} << (16 * k);
    }
#else
    for (unsigned i = 0; i < 64; ++i) {
        if (p[i] == lineBytes::carriageReturn) cr |= std::uint64_t{1} << i;
        if (p[i] == lineBytes::lineFeed) lf |= std::uint64_t{1} << i;
    }
#endif
}

// The lines of a run, each looked at where it lies in the reader's buffer: those from
// `dataFrom` on are data lines, those before it only counted. The line ends are found 64 bytes at
// a time as bits (a CR, or an LF that does not follow a CR), so a line costs one step of a bit
// loop rather than a search of its own; their kinds go to the reader, which completes the count.
void surveyRun(TextFile& file, std::string_view run, std::size_t dataFrom, ListSurvey& survey) {
    LineEndCounts ends;
    auto takeLine = [&survey, dataFrom](std::size_t from, std::string_view line) {
        ++survey.lines;
        if (from < dataFrom || line.empty()) return;  // the search skips empty lines too
        ++survey.dataLines;
        if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.emplace_back(line);
        survey.columns.countLine(line);
    };
    const char* const bytes = run.data();
    const std::size_t n = run.size();
    std::size_t lineStart = 0;
    std::uint64_t crBefore = 0;  // the byte before this piece is a CR
    for (std::size_t base = 0; base < n; base += 64) {
        std::uint64_t cr = 0, lf = 0;
        lineEndBits(bytes + base, std::min<std::size_t>(64, n - base), cr, lf);
        std::uint64_t lineEnds = cr | (lf & ~((cr << 1) | crBefore));
        crBefore = cr >> 63;
        for (; lineEnds != 0; lineEnds &= lineEnds - 1) {
            const std::size_t at = base + static_cast<unsigned>(__builtin_ctzll(lineEnds));
            takeLine(lineStart, run.substr(lineStart, at - lineStart));
            lineStart = at + 1;
            if (bytes[at] == lineBytes::lineFeed) {
                ++ends.lf;
            } else if (lineStart < n && bytes[lineStart] == lineBytes::lineFeed) {
                ++ends.crLf;
                ++lineStart;
            } else {
                ++ends.cr;
            }
        }
    }
    if (lineStart < n) takeLine(lineStart, run.substr(lineStart));  // the file's last line, unended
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
