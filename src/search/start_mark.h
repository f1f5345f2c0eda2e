#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "search/text_finder.h"

// The preamble ends with the first line after the header that holds the start mark, with exact
// letter case; it is found in whole runs of lines at once. An empty mark is found in every line
// but an empty one, so the first non-empty line ends it; a mark holding a line end is found in
// none.
class StartMark {
public:
    explicit StartMark(std::string_view mark) : mark_(mark), finder_(mark, LetterCase::exact) {}
    // A position in the first line of `run` that holds the mark, or npos. A single line, without
    // its line end, is a run too.
    std::size_t findIn(std::string_view run) const {
        if (mark_.empty()) return run.find_first_not_of("\r\n");
        return finder_.find(run);
    }

private:
    std::string mark_;
    TextFinder finder_;
};
