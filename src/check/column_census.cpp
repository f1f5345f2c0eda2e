#include "check/column_census.h"

#include <algorithm>
#include <limits>

namespace {

// A column setting is a 16-bit number, so no column beyond this can be configured.
constexpr std::size_t lastColumn = std::numeric_limits<std::int16_t>::max();

bool isDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }
bool isCapital(unsigned char c) { return static_cast<unsigned>(c - 'A') < 26u; }

}  // namespace

void ColumnCensus::countLine(std::string_view line) {
    // Three more bytes than the last column, so a code that starts there still counts.
    const std::size_t n = std::min(line.size(), lastColumn + 2);
    if (area_.size() < n) {
        area_.resize(n);
        state_.resize(n);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    unsigned digits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = bytes[i];
        digits = isDigit(c) ? digits + 1 : 0;
        if (digits >= 3) ++area_[i - 2];
        if (i >= 2 && isCapital(c) && isCapital(bytes[i - 1]) && bytes[i - 2] == ' ') ++state_[i - 1];
    }
}

std::uint64_t ColumnCensus::at(const std::vector<std::uint64_t>& counts, int column) {
    if (column < 1 || static_cast<std::size_t>(column) > counts.size()) return 0;
    return counts[static_cast<std::size_t>(column - 1)];
}

int ColumnCensus::best(const std::vector<std::uint64_t>& counts) {
    const auto top = std::max_element(counts.begin(), counts.end());
    if (top == counts.end() || *top == 0) return 0;
    return static_cast<int>(top - counts.begin()) + 1;
}
