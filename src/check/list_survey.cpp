#include "check/list_survey.h"

#include "records/door_config.h"
#include "search/list_layout.h"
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
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++survey.lines;
        if (line.empty()) continue;  // the search skips them too
        ++survey.dataLines;
        if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.push_back(line);
        survey.columns.countLine(line);
    }
    survey.columns.finish();
    survey.lineEnds = file.lineEnds();
    return survey;
}
