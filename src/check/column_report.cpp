#include "check/column_report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/column_census.h"
#include "check/list_survey.h"
#include "check/report.h"
#include "check/shown_text.h"
#include "records/door_config.h"

namespace {

constexpr std::size_t sampleWidth = 76;

// A column the sysop can trust: most lines fit it.
constexpr std::uint64_t suggestPercent = 80;

struct ColumnKind {
    std::string_view key;       // "AREACOLUMN="
    std::string_view label;     // "area column"
    std::string_view fits;      // what a fitting line holds there
    int markOffset;             // where the text that fits begins, from the column
    std::uint64_t (ColumnCensus::*linesFitting)(int) const;  // the lines a setting fits
    std::string (*suggestion)(const ColumnKind&, const ListSurvey&);
};

std::uint64_t percentOf(std::uint64_t part, std::uint64_t whole) { return whole == 0 ? 0 : part * 100 / whole; }

std::string share(std::uint64_t fit, std::uint64_t total) {
    return std::to_string(fit) + " of " + std::to_string(total) + " data lines (" +
           std::to_string(percentOf(fit, total)) + "%)";
}

std::uint64_t linesToSuggest(const ListSurvey& survey) { return (survey.dataLines * suggestPercent + 99) / 100; }

std::string noneToSuggest() { return "no column fits " + std::to_string(suggestPercent) + "% of them"; }

// In a telephone number the area code comes first: the exchange and the line number after it
// fit as well as it does, so every column that fits is named and the leftmost suggested.
std::string areaSuggestion(const ColumnKind& kind, const ListSurvey& survey) {
    const std::vector<int> columns = survey.columns.areaColumnsFitting(linesToSuggest(survey));
    if (columns.empty()) return noneToSuggest();
    auto setting = [&kind](int column) { return std::string(kind.key) + std::to_string(column); };
    const int chosen = columns.front();
    if (columns.size() == 1)
        return share(survey.columns.areaLinesAt(chosen), survey.dataLines) + " do at column " + std::to_string(chosen) +
               ": " + setting(chosen) + " is the setting they fit";
    std::string text = "at least " + std::to_string(suggestPercent) + "% of them fit ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += i + 1 == columns.size() ? " and " : ", ";
        text += setting(columns[i]) + " (" +
                std::to_string(percentOf(survey.columns.areaLinesAt(columns[i]), survey.dataLines)) + "%)";
    }
    return text + ": " + setting(chosen) +
           " is the setting to use, the leftmost, since the area code comes first in a telephone number";
}

// Of the settings that fit the same lines, the rightmost: the search then looks at the least
// of each line.
std::string stateSuggestion(const ColumnKind& kind, const ListSurvey& survey) {
    const ColumnCensus::StateSettings settings = survey.columns.widestStateSettings(linesToSuggest(survey));
    if (settings.last == 0) return noneToSuggest();
    const std::string key(kind.key);
    std::string text = share(survey.columns.stateLinesFrom(settings.last), survey.dataLines) + " do from column " +
                       std::to_string(settings.last + kind.markOffset) + ": " + key +
                       std::to_string(settings.last) + " is the setting they fit";
    if (settings.first < settings.last)
        text += ", the rightmost of " + key + std::to_string(settings.first) + " to " + std::to_string(settings.last) +
                ", which find the same lines";
    return text;
}

constexpr ColumnKind areaKind{"AREACOLUMN=", "area column", "three digits at", 0, &ColumnCensus::areaLinesAt,
                              areaSuggestion};
constexpr ColumnKind stateKind{"STATECOLUMN=", "state column", "a blank and two capital letters from", -1,
                               &ColumnCensus::stateLinesFrom, stateSuggestion};

// A sample line and a caret under `column`; a long line is shown from a little before it.
void showSample(std::string_view line, int column, Report& report) {
    std::size_t start = 0;
    const auto at = static_cast<std::size_t>(column - 1);
    if (at + 10 > sampleWidth) start = at - sampleWidth / 2;
    const std::string prefix = start > 0 ? "..." : "";
    const std::string_view rest = start < line.size() ? line.substr(start) : std::string_view{};
    report.verbatim(prefix + shownText(rest, sampleWidth - prefix.size()));
    report.verbatim(std::string(prefix.size() + (at - start), ' ') + "^");
}

void reportColumn(const ColumnKind& kind, int column, const ListSurvey& survey, Report& report) {
    const std::string setting = std::string(kind.key) + std::to_string(column);
    if (column <= 0) {
        report.field(kind.label, "off (" + setting + ")");
        return;
    }
    const int fitColumn = column + kind.markOffset;
    const std::uint64_t fit = (survey.columns.*kind.linesFitting)(column);
    report.field(kind.label, setting + ": " + share(fit, survey.dataLines) + " hold " + std::string(kind.fits) +
                                 " column " + std::to_string(fitColumn));
    for (const std::string& sample : survey.samples) showSample(sample, column, report);
    if (fit * 2 >= survey.dataLines) return;

    report.finding(FindingKind::problem, std::string(kind.label) + " off",
                   "only " + share(fit, survey.dataLines) + " hold " + std::string(kind.fits) + " column " +
                       std::to_string(fitColumn) + "; " + kind.suggestion(kind, survey));
}

}  // namespace

void reportAreaColumn(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    reportColumn(areaKind, entry.areaColumn, survey, report);
}

void reportStateColumn(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    reportColumn(stateKind, entry.stateColumn, survey, report);
}
