#include "check/list_survey.h"

#include "records/door_config.h"
#include "search/list_layout.h"
#include "text/line_bytes.h"
#include "text/text_file.h"

ListSurvey surveyList(TextFile& file, const ListEntry& entry) {
    ListSurvey survey;
    file.countLineEnds();
    survey.columns = ColumnCensus(entry.areaColumn, entry.stateColumn);
    std::string line;
    const bool markGiven = !entry.startMark.empty();
    const std::uint64_t headerLines = entry.headerLines > 0 ? static_cast<std::uint64_t>(entry.headerLines) : 0;

    while (survey.headerLinesRead < headerLines && !file.atEnd()) {
        file.readTextLine(line);
        ++survey.lines;
        ++survey.headerLinesRead;
        if (survey.header.size() < ListSurvey::headerLinesShown) survey.header.push_back(line);
        if (markGiven && survey.firstMarkLine == 0 && holdsStartMark(line, entry.startMark))
            survey.firstMarkLine = survey.lines;
    }
    while (survey.preambleEnd == 0 && !file.atEnd()) {
        file.readTextLine(line);
        ++survey.lines;
        if (holdsStartMark(line, entry.startMark)) {
            survey.preambleEnd = survey.lines;
            if (survey.firstMarkLine == 0) survey.firstMarkLine = survey.lines;
        }
    }
    // The data come in runs of whole lines, held only in the reader's buffer: the census looks
    // at each line where it lies.
    for (std::string_view run = file.readLineRun(); !run.empty(); run = file.readLineRun()) {
        for (std::size_t at = 0; at < run.size();) {
            const std::size_t end = lineBytes::findLineEnd(run, at);
            const std::string_view data = run.substr(at, end - at);
            at = lineBytes::afterLineEnd(run, end);
            ++survey.lines;
            if (data.empty()) continue;  // the search skips them too
            ++survey.dataLines;
            if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.emplace_back(data);
            survey.columns.countLine(data);
        }
    }
    survey.columns.finish();
    survey.lineEnds = file.lineEnds();
    return survey;
}
