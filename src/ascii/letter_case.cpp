/*
 * Both functions work byte by byte through the header's one-byte rules.
 */
#include "ascii/letter_case.h"

#include <algorithm>

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes first: std::equal reads as many bytes of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return sameIgnoringCase(x, y); });
}

void upperCaseInPlace(std::string& text) {
    for (char& c : text) c = asciiUpper(c);
}
