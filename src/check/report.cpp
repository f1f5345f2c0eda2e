/*
 * Formats the report on the given stream: headings, labelled fields, verbatim lines, findings and
 * the closing verdict. Fields and findings go through one wrapping routine that indents
 * continuation lines under the text, while headings and verbatim lines are written as they are.
 * Each finding adds to a count by kind, which the verdict prints, so the verdict belongs after the
 * last finding.
 */
#include "check/report.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t width = 80;
constexpr std::size_t labelWidth = 16;
// 2 + 16 = 18 columns before the value, which leaves 62 of the 80 for text.
constexpr std::size_t fieldIndent = 2 + labelWidth;
// The length of both tags, "  PROBLEM  " and "  NOTE     "; if a tag changes, this must follow or
// continuation lines no longer line up.
constexpr std::size_t findingIndent = 11;

constexpr std::string_view bold = "\x1b[1m";
constexpr std::string_view red = "\x1b[1;31m";
constexpr std::string_view yellow = "\x1b[1;33m";
constexpr std::string_view reset = "\x1b[0m";

// The text cut into lines of at most `room` characters at blanks; a word longer than the room
// stands alone on its line rather than being broken (a path must stay whole to be copied).
std::vector<std::string_view> wrapWords(std::string_view text, std::size_t room) {
    std::vector<std::string_view> lines;
    while (text.size() > room) {
        // The search includes the position just past the room, so a line may fill it exactly:
        // "hello world" with room 5 is cut at 5, giving "hello".
        std::size_t cut = text.rfind(' ', room);
        // No usable blank within the room: the cut moves to the first blank after the long word,
        // or the rest stays whole if there is none.
        if (cut == std::string_view::npos || cut == 0) {
            cut = text.find(' ', room);
            if (cut == std::string_view::npos) break;
        }
        std::string_view line = text.substr(0, cut);
        line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
        lines.push_back(line);
        text.remove_prefix(cut);
        // When only blanks remain, the search gives npos; the minimum turns that into the
        // remaining size, so the text just becomes empty.
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    // Added even when the text is empty, so a field without a value still prints its label.
    lines.push_back(text);
    return lines;
}

}  // namespace

std::string counted(unsigned long long count, std::string_view thing) {
    std::string text = std::to_string(count) + " " + std::string(thing);
    // Gives "0 problems", "1 problem" and "2 problems"; a word ending in s takes "es".
    if (count != 1) text += thing.ends_with('s') ? "es" : "s";
    return text;
}

void Report::heading(std::string_view title) {
    std::fputc('\n', out_);
    if (colour_) std::fwrite(bold.data(), 1, bold.size(), out_);
    std::fwrite(title.data(), 1, title.size(), out_);
    if (colour_) std::fwrite(reset.data(), 1, reset.size(), out_);
    std::fputc('\n', out_);
}

void Report::field(std::string_view label, std::string_view value) {
    std::string lead = "  " + std::string(label);
    // Pads the label to 18 columns: "file" with its two leading blanks grows from 6 to 18. A label
    // too long for that still gets one blank before the value.
    lead.resize(std::max(lead.size() + 1, fieldIndent), ' ');
    wrapped(lead, value, fieldIndent, {});
}

void Report::verbatim(std::string_view line) {
    std::fprintf(out_, "    %.*s\n", static_cast<int>(line.size()), line.data());
}

void Report::finding(FindingKind kind, std::string_view name, std::string_view detail) {
    std::string text(name);
    if (!detail.empty()) text += ": " + std::string(detail);
    if (kind == FindingKind::problem) {
        ++problems_;
        wrapped("  PROBLEM  ", text, findingIndent, red);
    } else {
        ++notes_;
        wrapped("  NOTE     ", text, findingIndent, yellow);
    }
}

void Report::verdict() {
    std::fputc('\n', out_);
    std::string text = "Verdict: " + counted(static_cast<unsigned>(problems_), "problem") + ", " +
                       counted(static_cast<unsigned>(notes_), "note") + ".";
    if (colour_) {
        const std::string_view colour = problems_ > 0 ? red : bold;
        std::fwrite(colour.data(), 1, colour.size(), out_);
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    if (colour_) std::fwrite(reset.data(), 1, reset.size(), out_);
    std::fputc('\n', out_);
}

void Report::wrapped(std::string_view lead, std::string_view text, std::size_t indent, std::string_view colour) {
    const std::size_t room = width - indent;
    bool first = true;
    for (std::string_view line : wrapWords(text, room)) {
        if (first) {
            // Only the tag of a finding is coloured: the text stays readable on any background.
            const std::size_t tag = lead.find_last_not_of(' ') + 1;
            if (colour_ && !colour.empty()) {
                std::fprintf(out_, "%.*s%.*s%.*s%.*s", static_cast<int>(2), lead.data(), static_cast<int>(colour.size()),
                             colour.data(), static_cast<int>(tag - 2), lead.data() + 2, static_cast<int>(reset.size()),
                             reset.data());
                std::fwrite(lead.data() + tag, 1, lead.size() - tag, out_);
            } else {
                std::fwrite(lead.data(), 1, lead.size(), out_);
            }
            first = false;
        } else {
            // An empty string padded to the indent writes just the blanks that line this row up
            // with the first.
            std::fprintf(out_, "%*s", static_cast<int>(indent), "");
        }
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fputc('\n', out_);
    }
}
