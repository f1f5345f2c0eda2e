#pragma once
// The classes of plain ASCII bytes, by the ASCII table alone: no locale can move a byte from one
// to another. A byte from 128 up (a code page 437 letter, say) is in none of them.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isSmallLetter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isAsciiLetter(char c) { return isCapital(c) || isSmallLetter(c); }
// The blank to the tilde: a byte that shows as itself on every terminal and acts on none.
constexpr bool isPrintable(char c) { return c >= ' ' && c <= '~'; }
