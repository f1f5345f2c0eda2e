#pragma once
#include <cstdint>
#include <string_view>

// The numeric value at the start of a text, 0 when there is none (blanks, tabs, CR, LF skipped
// anywhere; sign, decimal point, E or D exponent; &H hexadecimal, &O or & octal).
double parseNumber(std::string_view text);
// True when a number stands at the start of the text (after the bytes parseNumber skips), so
// that a 0 from parseNumber is the text's own and not its want of one.
bool holdsNumber(std::string_view text);
// Nearest integer, halves to even; DoorError 6 outside the range.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);
