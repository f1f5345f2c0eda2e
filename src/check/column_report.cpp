#include "check/column_report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/list_survey.h"
#include "check/report.h"
#include "check/shown_text.h"
#include "records/door_config.h"

namespace {

constexpr std::size_t sampleWidth = 76;

// A column the sysop can trust: most lines fit it.
constexpr std::uint64_t suggestPercent = 80;

// Which of the columns most lines fit to suggest.
enum class Pick { leftmost, most };

struct ColumnKind {
    std::string_view key;       // "AREACOLUMN="
    std::string_view label;     // "area column"
    std::string_view fits;      // what a fitting line holds there
    int markOffset;             // where the text that fits begins, from the column
    Pick pick;
    std::string_view why;       // why that one, when there are several
};

// In a telephone number the area code comes first: the exchange and the line number after it
// fit as well as it does.
constexpr ColumnKind areaKind{"AREACOLUMN=", "area column", "three digits at", 0, Pick::leftmost,
                              "the leftmost, since the area code comes first in a telephone number"};
constexpr ColumnKind stateKind{"STATECOLUMN=", "state column", "a blank and two capital letters from", -1, Pick::most,
                               "the one the most fit"};

std::uint64_t percentOf(std::uint64_t part, std::uint64_t whole) { return whole == 0 ? 0 : part * 100 / whole; }

std::string share(std::uint64_t fit, std::uint64_t total) {
    return std::to_string(fit) + " of " + std::to_string(total) + " data lines (" +
           std::to_string(percentOf(fit, total)) + "%)";
}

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

// The columns at least `suggestPercent` of the data lines fit, the one to suggest among them,
// and the others named with their shares, so that a sysop can tell them apart in a sample line.
std::string suggestion(const ColumnKind& kind, const ListSurvey& survey,
                       std::vector<int> (ColumnCensus::*fitting)(std::uint64_t) const,
                       std::uint64_t (ColumnCensus::*linesAt)(int) const, bool othersDropped) {
    if (othersDropped)
        return "yet most of the first " + std::to_string(ColumnCensus::surveyedLines) +
               " fit it, so the list changes its layout further down, and no other column was counted";
    const std::uint64_t needed = (survey.dataLines * suggestPercent + 99) / 100;
    const std::vector<int> columns = (survey.columns.*fitting)(needed);
    if (columns.empty()) return "no column fits " + std::to_string(suggestPercent) + "% of them";
    auto linesOf = [&](int column) { return (survey.columns.*linesAt)(column); };
    auto setting = [&kind](int column) { return std::string(kind.key) + std::to_string(column); };
    if (columns.size() == 1) {
        const int column = columns.front();
        return share(linesOf(column), survey.dataLines) + " do at column " + std::to_string(column + kind.markOffset) +
               ": " + setting(column) + " is the setting they fit";
    }
    int chosen = columns.front();
    if (kind.pick == Pick::most) {
        for (int column : columns)
            if (linesOf(column) > linesOf(chosen)) chosen = column;
    }
    std::string text = "at least " + std::to_string(suggestPercent) + "% of them fit ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += i + 1 == columns.size() ? " and " : ", ";
        text += setting(columns[i]) + " (" + std::to_string(percentOf(linesOf(columns[i]), survey.dataLines)) + "%)";
    }
    return text + ": " + setting(chosen) + " is the setting to use, " + std::string(kind.why);
}

void reportColumn(const ColumnKind& kind, int column, const ListSurvey& survey, Report& report,
                  std::uint64_t (ColumnCensus::*linesAt)(int) const,
                  std::vector<int> (ColumnCensus::*fitting)(std::uint64_t) const, bool othersDropped) {
    const std::string setting = std::string(kind.key) + std::to_string(column);
    if (column <= 0) {
        report.field(kind.label, "off (" + setting + ")");
        return;
    }
    const int fitColumn = column + kind.markOffset;
    const std::uint64_t fit = (survey.columns.*linesAt)(column);
    report.field(kind.label, setting + ": " + share(fit, survey.dataLines) + " hold " + std::string(kind.fits) +
                                 " column " + std::to_string(fitColumn));
    for (const std::string& sample : survey.samples) showSample(sample, column, report);
    if (fit * 2 >= survey.dataLines) return;

    report.finding(FindingKind::problem, std::string(kind.label) + " off",
                   "only " + share(fit, survey.dataLines) + " hold " + std::string(kind.fits) + " column " +
                       std::to_string(fitColumn) + "; " + suggestion(kind, survey, fitting, linesAt, othersDropped));
}

}  // namespace

void reportAreaColumn(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    reportColumn(areaKind, entry.areaColumn, survey, report, &ColumnCensus::areaLinesAt,
                 &ColumnCensus::areaColumnsFitting, survey.columns.areaOthersDropped());
}

void reportStateColumn(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    reportColumn(stateKind, entry.stateColumn, survey, report, &ColumnCensus::stateLinesAt,
                 &ColumnCensus::stateColumnsFitting, survey.columns.stateOthersDropped());
}
