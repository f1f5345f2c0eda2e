/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions. Bytes 128 to 255
 * are compared with iconv, a sample of the lower ones with a fixed table. The way back and the
 * display width are then tested over the byte range.
 */
#include "host/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace {

TEST(Cp437, UpperHalfMatchesTheSystemsOwnTable) {
    iconv_t toUnicode = iconv_open("UTF-32LE", "IBM437");
    if (toUnicode == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in = static_cast<char>(byte);
        // UTF-32LE output carries no byte order mark, so one character fills these four bytes
        // exactly.
        char32_t out = 0;
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(&out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(toUnicode, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(byte)), out) << "byte " << byte;
    }
    iconv_close(toUnicode);
}

TEST(Cp437, ControlBytesShowTheirPcGlyphs) {
    const struct {
        std::uint8_t byte;
        char32_t glyph;
    } cases[] = {{0, U' '},       {1, U'\u263A'},  {2, U'\u263B'},  {3, U'\u2665'},  {7, U'\u2022'},
                 {8, U'\u25D8'},  {9, U'\u25CB'},  {10, U'\u25D9'}, {13, U'\u266A'}, {16, U'\u25BA'},
                 {20, U'\u00B6'}, {21, U'\u00A7'}, {26, U'\u2192'}, {27, U'\u2190'}, {28, U'\u221F'},
                 {31, U'\u25BC'}, {32, U' '},      {65, U'A'},      {126, U'~'},     {127, U'\u2302'}};
    for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437, EveryGlyphReadsBackAsItsByte) {
    // Starts at 1 because 0 and 32 both show a blank, and the way back can give only one of them.
    for (int byte = 1; byte <= 255; ++byte) {
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte))), byte) << "byte " << byte;
    }
    EXPECT_EQ(unicodeToCp437(U' '), 32) << "a blank is 32, not 0";
    // The last two are control code points, not glyphs: byte 1 shows U+263A, so U+0001 must not
    // read back as 1.
    for (char32_t foreign : {U'\u20AC', U'\u4E00', U'\U0001F600', U'\u0001', U'\u0080'}) {
        EXPECT_FALSE(unicodeToCp437(foreign).has_value()) << static_cast<unsigned>(foreign);
    }
}

TEST(Cp437, EveryGlyphTakesOneColumn) {
    // A glyph two columns wide, or none, would shift the rest of its row on the sysop's screen.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    // wcwidth depends on LC_CTYPE, and the plain C locale may report -1 for glyphs beyond ASCII.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int byte = 0; byte <= 255; ++byte) {
        const auto glyph = static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(byte)));
        EXPECT_EQ(wcwidth(glyph), 1) << "byte " << byte;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
