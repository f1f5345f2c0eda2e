#include "check/column_report.h"

#include <cstdint>
#include <string>
#include <string_view>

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
};

constexpr ColumnKind areaKind{"AREACOLUMN=", "area column", "three digits at", 0};
constexpr ColumnKind stateKind{"STATECOLUMN=", "state column", "a blank and two capital letters from", -1};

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

void reportColumn(const ColumnKind& kind, int column, const ListSurvey& survey, Report& report,
                  std::uint64_t (ColumnCensus::*linesAt)(int) const, int (ColumnCensus::*bestColumn)() const) {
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

    std::string detail = "only " + share(fit, survey.dataLines) + " hold " + std::string(kind.fits) + " column " +
                         std::to_string(fitColumn) + "; ";
    const int best = (survey.columns.*bestColumn)();
    const std::uint64_t bestFit = (survey.columns.*linesAt)(best);
    if (best != 0 && percentOf(bestFit, survey.dataLines) >= suggestPercent) {
        detail += share(bestFit, survey.dataLines) + " do at column " + std::to_string(best + kind.markOffset) +
                  ": " + std::string(kind.key) + std::to_string(best) + " is the setting they fit";
    } else {
        detail += "no column fits " + std::to_string(suggestPercent) + "% of them";
    }
    report.finding(FindingKind::problem, std::string(kind.label) + " off", detail);
}

}  // namespace

void reportAreaColumn(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    reportColumn(areaKind, entry.areaColumn, survey, report, &ColumnCensus::areaLinesAt, &ColumnCensus::bestAreaColumn);
}

void reportStateColumn(const ListEntry& entry, const ListSurvey& survey, Report& report) {
    reportColumn(stateKind, entry.stateColumn, survey, report, &ColumnCensus::stateLinesAt,
                 &ColumnCensus::bestStateColumn);
}
