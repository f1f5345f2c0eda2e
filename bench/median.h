#pragma once
#include <algorithm>
#include <vector>

// The middle of a run of timings, or of pair-by-pair ratios: one slow or one lucky run does not
// move it. 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
