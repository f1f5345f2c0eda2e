/*
 * Checks pcKeyFor, which turns a key from curses into the bytes a PC program would read. Its first
 * argument tells curses key codes from characters, and an empty result means that the key gives
 * nothing. Both tests walk a table of inputs and expected bytes, and a failing row does not stop
 * the later ones.
 */
#include "host/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace {

// Built from a list of two chars because a C string starting with NUL would come out empty:
// extended(59) is the bytes 0 and 59.
std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

TEST(PcKeyFor, ExtendedKeysGiveNulAndTheirScanCode) {
    const struct {
        int key;
        std::string expected;
    } cases[] = {{KEY_F(1), extended(59)}, {KEY_F(5), extended(63)},  {KEY_F(10), extended(68)},
                 {KEY_HOME, extended(71)}, {KEY_UP, extended(72)},    {KEY_PPAGE, extended(73)},
                 {KEY_LEFT, extended(75)}, {KEY_RIGHT, extended(77)}, {KEY_END, extended(79)},
                 {KEY_DOWN, extended(80)}, {KEY_NPAGE, extended(81)}, {KEY_IC, extended(82)},
                 {KEY_DC, extended(83)},   {KEY_ENTER, "\r"},         {KEY_BACKSPACE, "\b"},
                 {KEY_RESIZE, ""},         {KEY_MOUSE, ""},           {KEY_F(30), ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(pcKeyFor(true, static_cast<std::uint32_t>(c.key)), c.expected) << keyname(c.key);
    }
}

TEST(PcKeyFor, CharactersGiveTheirCodePage437Byte) {
    const struct {
        // A Unicode number, not a code page byte: 0xE9 must come out as 0x82, and 0x80 gives
        // nothing although the code page has a byte 0x80.
        std::uint32_t code;
        std::string expected;
        const char* what;
    } cases[] = {{'a', "a", "a letter as typed"},
                 {'\r', "\r", "Enter"},
                 {8, "\b", "Ctrl-H"},
                 {127, "\b", "the Backspace key of a Linux terminal"},
                 {27, "\x1b", "Escape"},
                 {9, "\t", "Tab"},
                 {10, "\n", "Ctrl-J"},
                 {0, extended(3), "Ctrl-@, an extended key on the PC"},
                 {0xE9, "\x82", "e acute"},
                 {0x263A, "\x01", "a face"},
                 {0x2588, "\xDB", "a full block"},
                 {0xA0, "\xFF", "no-break space"},
                 {0x20AC, "", "the euro, which the code page lacks"},
                 {0x80, "", "a C1 control"}};
    for (const auto& c : cases) EXPECT_EQ(pcKeyFor(false, c.code), c.expected) << c.what;
}

}  // namespace
