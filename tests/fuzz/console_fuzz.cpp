// The console model fed arbitrary bytes and operations. After every step no cell holds a byte
// that the console's rules act on instead of storing, the cursor stays inside the scroll area
// and the colours in their ranges. A second model gets each text one byte at a time (after the
// line end a text too long for the row asks for): whatever shortcut a long text takes, both
// models must show the same screen, cursor and colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "screen/console.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

bool actedOn(std::uint8_t byte) {
    switch (byte) {
        case 7:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 28:
        case 29:
        case 30:
        case 31: return true;
        default: return false;
    }
}

void writeByteByByte(Console& console, const std::string& text) {
    if (text.empty()) return;
    const auto rest = static_cast<std::size_t>(Console::cols - console.cursorCol() + 1);
    if (text.size() > rest && console.cursorCol() != 1) console.lineEnd();
    for (char c : text) console.write(std::string(1, c));
}

void checkCursor(const Console& console) {
    check(console.scrollTop() >= 1 && console.scrollTop() <= console.scrollBottom() &&
          console.scrollBottom() <= Console::rows);
    check(console.cursorRow() >= console.scrollTop() && console.cursorRow() <= console.scrollBottom());
    check(console.cursorCol() >= 1 && console.cursorCol() <= Console::cols);
    check(console.foreground() >= 0 && console.foreground() <= 15);
    check(console.background() >= 0 && console.background() <= 7);
}

void checkCells(const Console& console) {
    for (int row = 1; row <= Console::rows; ++row) {
        for (int col = 1; col <= Console::cols; ++col) {
            const Cell& cell = console.cell(row, col);
            check(!actedOn(cell.ch) && cell.fg <= 15 && cell.bg <= 7);
        }
    }
}

void checkSameCursor(const Console& a, const Console& b) {
    check(a.cursorRow() == b.cursorRow() && a.cursorCol() == b.cursorCol() && a.wrapPending() == b.wrapPending());
    check(a.foreground() == b.foreground() && a.background() == b.background() && a.bells() == b.bells());
}

void checkSameCells(const Console& a, const Console& b) {
    for (int row = 1; row <= Console::rows; ++row)
        for (int col = 1; col <= Console::cols; ++col) check(a.cell(row, col) == b.cell(row, col));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Console console;
    Console reference;
    // The cells are looked at after every text (the only step that stores what it is given) and
    // at the end; a bounded number of steps keeps each input quick.
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const int operation = in.ConsumeIntegralInRange(0, 7);
        switch (operation) {
            case 0:
            case 1: {  // text is the common case
                const std::string text = in.ConsumeRandomLengthString(4096);
                console.write(text);
                writeByteByByte(reference, text);
                break;
            }
            case 2:
                console.lineEnd();
                reference.lineEnd();
                break;
            case 3: {
                const int row = in.ConsumeIntegralInRange(-2, Console::rows + 2);
                const int col = in.ConsumeIntegralInRange(-2, Console::cols + 2);
                console.placeCursor(row, col);
                reference.placeCursor(row, col);
                break;
            }
            case 4: {
                const int top = in.ConsumeIntegralInRange(-2, Console::rows + 2);
                const int bottom = in.ConsumeIntegralInRange(-2, Console::rows + 2);
                console.restrictScrolling(top, bottom);
                reference.restrictScrolling(top, bottom);
                break;
            }
            case 5: {
                const int fg = in.ConsumeIntegral<int>();
                const int bg = in.ConsumeIntegral<int>();
                console.setColour(fg, bg);
                reference.setColour(fg, bg);
                break;
            }
            case 6: {
                const int top = in.ConsumeIntegralInRange(-2, Console::rows + 2);
                const int bottom = in.ConsumeIntegralInRange(-2, Console::rows + 2);
                blankRows(console, top, bottom);
                blankRows(reference, top, bottom);
                break;
            }
            case 7:
                console.clear();
                reference.clear();
                break;
        }
        checkCursor(console);
        checkSameCursor(console, reference);
        if (operation <= 1) {
            checkCells(console);
            checkSameCells(console, reference);
        }
    }
    checkCells(console);
    checkSameCells(console, reference);
    return 0;
}
