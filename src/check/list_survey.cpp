#include "check/list_survey.h"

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

// The data lines of a run, each looked at where it lies in the reader's buffer.
void surveyData(std::string_view run, ListSurvey& survey) {
    for (std::size_t at = 0; at < run.size();) {
        const std::size_t end = lineBytes::findLineEnd(run, at);
        const std::string_view line = run.substr(at, end - at);
        at = lineBytes::afterLineEnd(run, end);
        ++survey.lines;
        if (line.empty()) continue;  // the search skips them too
        ++survey.dataLines;
        if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.emplace_back(line);
        survey.columns.countLine(line);
    }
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

    std::string_view run;
    while (survey.preambleEnd == 0) {
        run = file.readLineRun();
        if (run.empty()) break;
        const std::size_t at = mark.findIn(run);
        if (at == npos) {
            survey.lines += linesIn(run);
            continue;
        }
        const std::size_t lastEnd = run.find_last_of("\r\n", at);
        const std::size_t markLineStart = lastEnd == npos ? 0 : lastEnd + 1;
        survey.lines += linesIn(run.substr(0, markLineStart)) + 1;
        survey.preambleEnd = survey.lines;
        if (survey.firstMarkLine == 0) survey.firstMarkLine = survey.lines;
        run.remove_prefix(lineBytes::afterLineEnd(run, lineBytes::findLineEnd(run, at)));
    }

    if (survey.preambleEnd != 0) {
        surveyData(run, survey);  // what follows the mark's line in its run
        for (run = file.readLineRun(); !run.empty(); run = file.readLineRun()) surveyData(run, survey);
    }
    survey.columns.finish();
    survey.lineEnds = file.lineEnds();
    return survey;
}
