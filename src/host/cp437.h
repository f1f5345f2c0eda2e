#pragma once
#include <cstdint>
#include <optional>

// Code page 437 as the PC's text screen shows it: every byte is a glyph, the control codes
// included (1 is a smiling face, 27 an arrow, 127 a house). Byte 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is this character; none when code page 437 has no such glyph. A blank
// gives 32, never 0.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);
