#pragma once
#include <string_view>

// A quick first look at a line for the key-word search. False only when the line, upper-cased
// (a to z only), cannot contain keyWord: no two neighbouring bytes of it fold to the first two
// bytes of keyWord (the first byte alone for a one-byte word). A true answer is only a
// candidate; the search then makes the real test.
bool mayHoldKeyWord(std::string_view line, std::string_view keyWord);
