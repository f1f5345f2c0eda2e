#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "search/text_finder.h"
#include "text/text_file.h"

// The preamble ends with the first line after the header that holds the start mark, with exact
// letter case; it is found in whole runs of lines at once. An empty mark is found in every line
// but an empty one, so the first non-empty line ends it; a mark holding a line end is found in
// none.
class StartMark {
public:
    explicit StartMark(std::string_view mark) : mark_(mark), finder_(mark, LetterCase::exact) {}
    // A position in the first line of `run` that holds the mark, or npos.
    std::size_t findIn(const LineRun& run) const {
        if (!mark_.empty()) return finder_.find(run.bytes());
        for (std::size_t at = 0; at < run.bytes().size();) {
            const LineRun::Line line = run.lineFrom(at);
            if (line.to > line.from) return line.from;
            at = line.next;
        }
        return std::string_view::npos;
    }
    // The same for one line read on its own, without its line end.
    std::size_t findIn(std::string_view line) const { return findIn(LineRun(line, LineEnd::none)); }

private:
    std::string mark_;
    TextFinder finder_;
};
