/*
 * Puts the nonzero line end counts into one phrase, or "none" when all three are zero.
 */
#include "check/line_ends_text.h"

#include "text/text_file.h"

std::string lineEndsText(const LineEndCounts& ends) {
    std::string text;
    auto add = [&text](std::uint64_t count, const char* name) {
        if (count == 0) return;
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + " " + name;
    };
    add(ends.crLf, "CR LF");
    add(ends.cr, "CR");
    add(ends.lf, "LF");
    if (text.empty()) return "none";
    // Each comparison adds 1, so 3 CR LF and 1 LF give 2: "3 CR LF, 1 LF (mixed)".
    if ((ends.crLf != 0) + (ends.cr != 0) + (ends.lf != 0) > 1) text += " (mixed)";
    return text;
}
