/*
 * Turns raw bytes into text one cell per byte, so lengths are counted in input bytes, not in the
 * longer UTF-8 output; one flag shared by all calls picks glyphs or question marks.
 */
#include "check/shown_text.h"

#include <cstdint>

#include "ascii/character_class.h"
#include "host/cp437.h"

namespace {

bool asciiOnly = false;

// Three bytes at most, enough up to U+FFFF: 0x2591 becomes E2 96 91.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void useAsciiOnly(bool ascii) { asciiOnly = ascii; }

std::string shownText(std::string_view bytes, std::size_t cells) {
    const bool cut = bytes.size() > cells;
    // The dots use three cells: 100 bytes cut to 60 keep 57. At three cells or fewer nothing is
    // kept, as the unsigned subtraction would wrap.
    const std::size_t kept = cut ? (cells > 3 ? cells - 3 : 0) : bytes.size();
    std::string out;
    out.reserve(kept + 3);
    for (std::size_t i = 0; i < kept; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (byte == '\t') {
            out += ' ';
        } else if (isPrintable(bytes[i])) {
            out += bytes[i];
        } else {
            if (asciiOnly) out += '?';
            else appendUtf8(out, cp437ToUnicode(byte));
        }
    }
    if (cut) out += "...";
    return out;
}

// Appended rather than added to a literal: GCC 12 at -O3 warns falsely (-Wrestrict) on "x" + string&&.
std::string quoted(std::string_view bytes, std::size_t cells) {
    return std::string("\"").append(shownText(bytes, cells)).append("\"");
}
