#pragma once
#include <chrono>
#include <cstdint>
#include <string>

enum class SearchMode { undecided, areaCode, state, keyWord };

struct SearchState {
    std::int16_t selectedList = 0;
    std::string searchFile;
    SearchMode searchMode = SearchMode::undecided;
    std::string searchText;
    bool matchFound = false;
    std::int64_t matchingLines = 0;  // of the running search, for the log
    // How long the running search has waited at paging prompts, for the log: the caller's
    // time, apart from the time spent reading.
    std::chrono::steady_clock::duration waitedForCaller{};
    bool listUnavailable = false;
};
