#include "check/list_survey.h"

#include "records/door_config.h"
#include "search/start_mark.h"
#include "text/text_file.h"

// The header is the first HEADERLINES= lines, the preamble runs to the first later line that
// holds the search's own start mark, and the data lines are the non-empty ones after it.
ListSurvey surveyList(TextFile& file, const ListEntry& entry) {
    constexpr std::size_t npos = std::string_view::npos;
    ListSurvey survey;
    file.countLineEnds();
    const StartMark mark(entry.startMark);
    const bool markGiven = !entry.startMark.empty();
    const std::uint64_t headerLines = entry.headerLines > 0 ? static_cast<std::uint64_t>(entry.headerLines) : 0;

    std::string line;
    while (!file.atEnd()) {
        file.readTextLine(line);
        ++survey.lines;
        if (survey.headerLinesRead < headerLines) {
            ++survey.headerLinesRead;
            if (survey.header.size() < ListSurvey::headerLinesShown) survey.header.push_back(line);
            if (markGiven && survey.firstMarkLine == 0 && mark.findIn(line) != npos) survey.firstMarkLine = survey.lines;
        } else if (survey.preambleEnd == 0) {
            if (mark.findIn(line) == npos) continue;
            survey.preambleEnd = survey.lines;
            if (survey.firstMarkLine == 0) survey.firstMarkLine = survey.lines;
        } else if (!line.empty()) {
            ++survey.dataLines;
            if (survey.samples.size() < ListSurvey::samplesKept) survey.samples.push_back(line);
            survey.columns.countLine(line);
        }
    }
    survey.lineEnds = file.lineEnds();
    return survey;
}
