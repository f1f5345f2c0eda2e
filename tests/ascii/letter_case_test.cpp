// ASCII letter case and byte classes: the same answer for every byte whether char is signed
// (x86) or unsigned (ARM), and none for a byte from 128 up.
#include <gtest/gtest.h>

#include <string>

#include "ascii/letter_case.h"

namespace {

TEST(UpperCaseInPlace, ChangesOnlyTheLettersAToZ) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"modem bbs", "MODEM BBS"},
        {"MiXeD 123", "MIXED 123"},
        {"@[`{az", "@[`{AZ"},  // the bytes around both letter ranges stay
        {"\x81\x84\xa4\xe1z", "\x81\x84\xa4\xe1Z"},
        {"", ""},
    };
    for (Case c : cases) {
        upperCaseInPlace(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// Each class and each case change against the ASCII table, byte by byte over all 256.
TEST(AsciiBytes, EveryByteIsClassedAndFoldedByTheAsciiTableAlone) {
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        const bool small = code >= 0x61 && code <= 0x7A;
        const bool capital = code >= 0x41 && code <= 0x5A;
        SCOPED_TRACE(code);
        EXPECT_EQ(isDigit(c), code >= 0x30 && code <= 0x39);
        EXPECT_EQ(isCapital(c), capital);
        EXPECT_EQ(isSmallLetter(c), small);
        EXPECT_EQ(isAsciiLetter(c), small || capital);
        EXPECT_EQ(isPrintable(c), code >= 0x20 && code <= 0x7E);
        EXPECT_EQ(static_cast<unsigned char>(asciiUpper(c)), small ? code - 0x20 : code);
        EXPECT_EQ(static_cast<unsigned char>(asciiLower(c)), capital ? code + 0x20 : code);
    }
}

TEST(AsciiBytes, TextsAreEqualButForTheCaseOfAsciiLettersAlone) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"Door.Sys", "DOOR.SYS", true},
        {"stdio", "STDIO", true},
        {"", "", true},
        {"\x84", "\x8e", false},  // a-umlaut and A-umlaut of code page 437 are no ASCII pair
        {"@", "`", false},        // 0x40 and 0x60 differ in the case bit but are no letters
        {"[", "{", false},
        {"LIST", "LISTS", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

}  // namespace
