#pragma once
// ascii/: plain ASCII bytes, the ground floor: letter case and the classes of bytes, by the
// ASCII table alone. Every floor that compares or folds letters uses these, so that the door has
// one rule for what a letter is. It knows the standard library only: no locale, no record of
// the door, no system call.

#include <string>
#include <string_view>

#include "ascii/character_class.h"

// a to z become A to Z, and back; every other byte, those from 128 up included, stays as it is.
constexpr char asciiUpper(char c) { return isSmallLetter(c) ? static_cast<char>(c - ('a' - 'A')) : c; }
constexpr char asciiLower(char c) { return isCapital(c) ? static_cast<char>(c + ('a' - 'A')) : c; }

// Equal but for the case of ASCII letters.
constexpr bool sameIgnoringCase(char a, char b) { return asciiLower(a) == asciiLower(b); }
bool sameIgnoringCase(std::string_view a, std::string_view b);

void upperCaseInPlace(std::string& text);
