/*
 * Turns a curses key code or a Unicode character into the bytes of a PC keyboard read. pcKeyFor
 * leaves curses codes to forKeyCode and converts characters itself; both give an empty string for
 * a key they have no bytes for.
 */
#include "host/key_map.h"

#include <curses.h>

#include "host/cp437.h"

namespace {

constexpr char enter = 13;
constexpr char backspace = 8;
constexpr char del = 127;

// The braced list keeps the leading NUL, where a C string would end at it.
std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

std::string forKeyCode(std::uint32_t code) {
    const int key = static_cast<int>(code);
    // The ten scan codes are consecutive, so F3 gives 59 + 2 = 61; F11 and F12 break the run.
    if (key >= KEY_F(1) && key <= KEY_F(10)) return extended(59 + key - KEY_F(1));
    switch (key) {
        case KEY_F(11): return extended(133);
        case KEY_F(12): return extended(134);
        case KEY_HOME: return extended(71);
        case KEY_UP: return extended(72);
        case KEY_PPAGE: return extended(73);
        case KEY_LEFT: return extended(75);
        case KEY_RIGHT: return extended(77);
        case KEY_END: return extended(79);
        case KEY_DOWN: return extended(80);
        case KEY_NPAGE: return extended(81);
        case KEY_IC: return extended(82);
        case KEY_DC: return extended(83);
        case KEY_ENTER: return std::string(1, enter);
        case KEY_BACKSPACE: return std::string(1, backspace);
        default: return {};
    }
}

}  // namespace

std::string pcKeyFor(bool keyCode, std::uint32_t code) {
    if (keyCode) return forKeyCode(code);
    // Ctrl-@ is an extended key on the PC; a bare NUL would read as half of one.
    if (code == 0) return extended(3);
    // Linux terminals send DEL for the Backspace key.
    if (code == static_cast<std::uint32_t>(del)) return std::string(1, backspace);
    // DEL (127) must be handled before this, or it would pass unchanged.
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    const std::optional<std::uint8_t> byte = unicodeToCp437(static_cast<char32_t>(code));
    if (!byte) return {};
    return std::string(1, static_cast<char>(*byte));
}
