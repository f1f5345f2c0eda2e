#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Bytes of a list or setting as a terminal shows them: each byte one cell, in UTF-8, code page
// 437 glyphs for the bytes from 128 up and for control bytes, a tab as a blank. Cut to `cells`,
// ending in "..." when the text goes on. Where the output is plain ASCII, each such glyph is a "?".
std::string shownText(std::string_view bytes, std::size_t cells);
// The same in double quotes, for a text quoted in a sentence.
std::string quoted(std::string_view bytes, std::size_t cells = 60);

// For a locale that is not UTF-8: the report then holds only ASCII. Set once, before any report.
void useAsciiOnly(bool asciiOnly);
