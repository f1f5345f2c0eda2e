#include "check/list_survey.h"

#include <algorithm>
#include <optional>

#include "check/run_tally.h"
#include "records/door_config.h"
#include "search/start_mark.h"
#include "text/line_bytes.h"
#include "text/text_file.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The lines of a run of whole lines, a CR LF counted once.
std::uint64_t linesIn(std::string_view run) { return tallyLines(run).lines; }

// Once the census follows its few columns and the samples are kept, the data lines are
// counted from the run's bit masks, with one short step a line.
bool settled(const ListSurvey& survey) {
    return !survey.columns.surveying() && survey.samples.size() == ListSurvey::samplesKept;
}

// The lines of a run, each looked at where it lies in the reader's buffer: those from
// `dataFrom` on are data lines, those before it only counted. The kinds of the line ends go to
// the reader, which completes the count.
void surveyRun(TextFile& file, std::string_view run, std::size_t dataFrom, ListSurvey& survey) {
    LineEndCounts ends;
    const RunTally before = tallyLines(run.substr(0, std::min(dataFrom, run.size())));
    survey.lines += before.lines;
    ends += before.ends;
    std::string_view data = run.substr(std::min(dataFrom, run.size()));
    // The first data lines one at a time, for the census of every column and the samples.
    while (!data.empty() && !settled(survey)) {
        const std::size_t end = lineBytes::findLineEnd(data, 0);
        const std::size_t next = lineBytes::afterLineEnd(data, end);
        ++survey.lines;
        if (end > 0) {  // empty lines are skipped
            const std::string_view line = data.substr(0, end);
            ++survey.dataLines;
            if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.emplace_back(line);
            survey.columns.countLine(line);
        }
        if (end < data.size()) ++(data[end] == lineBytes::lineFeed ? ends.lf : next == end + 2 ? ends.crLf : ends.cr);
        data.remove_prefix(next);
    }
    if (!data.empty()) {
        ColumnCensus::Followed followed = survey.columns.followed();
        const RunTally rest = tallyDataLines(data, followed);
        survey.columns.addHits(followed);
        survey.lines += rest.lines;
        survey.dataLines += rest.nonEmptyLines;
        ends += rest.ends;
    }
    file.addRunLineEnds(ends);
}

// Once settled, the data lines in the reader's view are counted before they are read, with a
// look for NUL and character 26 in the same pass: the reader need not look for those too. They
// are read only when none is among them; otherwise the reader gives them as it must, and they
// are counted as it gives them, the size of what was shown left in `leftToReader`, so that a
// list with many NULs is not looked at again and again. False when nothing was read.
bool surveyShownRun(TextFile& file, ListSurvey& survey, std::size_t& leftToReader) {
    const std::string_view run = file.peekLineRun();
    if (run.empty()) return false;
    ColumnCensus::Followed followed = survey.columns.followed();
    const std::optional<RunTally> tally = tallyShownDataLines(run, followed);
    if (!tally) {
        leftToReader = run.size();
        return false;
    }
    file.takePeekedRun();
    survey.columns.addHits(followed);
    survey.lines += tally->lines;
    survey.dataLines += tally->nonEmptyLines;
    file.addRunLineEnds(tally->ends);
    return true;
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
    std::size_t leftToReader = 0;
    while (survey.preambleEnd != 0) {
        if (leftToReader == 0 && settled(survey) && surveyShownRun(file, survey, leftToReader)) continue;
        const std::string_view run = file.readLineRun();
        if (run.empty()) break;
        leftToReader -= std::min(leftToReader, run.size());
        surveyRun(file, run, 0, survey);
    }
    survey.columns.finish();
    survey.lineEnds = file.lineEnds();
    return survey;
}
