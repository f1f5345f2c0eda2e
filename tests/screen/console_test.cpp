// The screen model, read back cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"

namespace {

// Trailing blanks are cut, so an untouched row and a row of written spaces both read as "". Tests
// that must tell blanks from nothing compare a whole cell or keep a visible glyph in column 80.
std::string rowText(const Console& console, int row) {
    std::string text;
    for (int col = 1; col <= Console::cols; ++col) text.push_back(static_cast<char>(console.cell(row, col).ch));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The console as the door uses it: status rows drawn, scrolling kept to rows 1-23.
Console doorConsole() {
    Console console;
    console.placeCursor(24, 1);
    console.write("status row 24");
    console.placeCursor(25, 1);
    console.write("status row 25");
    // Has to follow the status rows: once the area ends at row 23, placeCursor(24, 1) would be
    // clamped to row 23 and the status text would land there.
    console.restrictScrolling(1, 23);
    console.placeCursor(1, 1);
    return console;
}

// With `pending` true the cursor stands on column 80 of a full row and the wrap has not happened
// yet; it happens when the next glyph arrives.
struct Position {
    int row, col;
    bool pending;
};

void expectCursor(const Console& console, Position want, const std::string& label) {
    EXPECT_EQ(console.cursorRow(), want.row) << label;
    EXPECT_EQ(console.cursorCol(), want.col) << label;
    EXPECT_EQ(console.wrapPending(), want.pending) << label;
}

// A `firstByte` row of 0 means that the text puts no glyph on the screen, so there is no cell to
// look at.
struct FitCase {
    const char* label;
    int startCol;        // 81: after a full row, the wrap pending
    std::string text;
    Position firstByte;  // where the text's first byte lands
    Position after;
};

// A text longer than the rest of its row moves to the next row whole, unless it starts on column
// 1. Column 60 leaves 21 columns, so 30 bytes go to row 6 and end before column 31; column 51
// leaves exactly 30, so they stay and leave the wrap pending. From column 1, 100 bytes fill row 5
// and put 20 on row 6.
TEST(ConsoleWrite, ATextThatDoesNotFitTheRestOfTheRowStartsOnTheNextOne) {
    const FitCase cases[] = {
        {"30 at column 60", 60, std::string(30, 'a'), {6, 1, false}, {6, 31, false}},
        {"30 at column 51 fills the row", 51, std::string(30, 'a'), {5, 51, false}, {5, 80, true}},
        {"1 at column 80", 80, "a", {5, 80, false}, {5, 80, true}},
        {"2 at column 80", 80, "ab", {6, 1, false}, {6, 3, false}},
        {"100 from column 1 wraps", 1, std::string(100, 'a'), {5, 1, false}, {6, 21, false}},
        {"1 with the wrap pending", 81, "a", {6, 1, false}, {6, 2, false}},
        {"2 with the wrap pending", 81, "ab", {6, 1, false}, {6, 3, false}},
        {"CR with the wrap pending is one line end", 81, "\r", {0, 0, false}, {6, 1, false}},
        {"empty text with the wrap pending", 81, "", {0, 0, false}, {5, 80, true}},
    };
    for (const FitCase& c : cases) {
        Console console = doorConsole();
        // placeCursor clamps to column 80 without a pending wrap, so that state is reached by
        // filling the row.
        if (c.startCol > Console::cols) {
            console.placeCursor(5, 1);
            console.write(std::string(80, '-'));
        } else {
            console.placeCursor(5, c.startCol);
        }
        std::string text = c.text;
        // The X sets the first byte apart from the rest of the text and from the dashes. A
        // carriage return must stay as it is, or the case would test a glyph instead of a line
        // end.
        if (!text.empty() && text[0] != '\r') text[0] = 'X';
        console.write(text);
        expectCursor(console, c.after, c.label);
        if (c.firstByte.row != 0) {
            EXPECT_EQ(console.cell(c.firstByte.row, c.firstByte.col).ch, 'X') << c.label;
        }
        // The full row must survive: a text arriving on a pending wrap may not overwrite column
        // 80.
        if (c.startCol > Console::cols) {
            EXPECT_EQ(rowText(console, 5), std::string(80, '-')) << c.label;
        }
    }
}

// The line end uses up the pending wrap instead of adding to it; otherwise "next" would land on
// row 5 and leave row 4 blank.
TEST(ConsoleWrite, AFullRowThenALineEndMovesOneRowDown) {
    Console console = doorConsole();
    console.placeCursor(3, 1);
    console.write(std::string(80, 'x'));
    console.lineEnd();
    expectCursor(console, {4, 1, false}, "after the line end");
    console.write("next");
    EXPECT_EQ(rowText(console, 4), "next");
}

TEST(ConsoleWrite, ScrollingMovesOnlyTheScrollArea) {
    Console console = doorConsole();
    for (int i = 1; i <= 24; ++i) {
        console.write("line " + std::to_string(i));
        console.lineEnd();
    }
    EXPECT_EQ(rowText(console, 1), "line 3");
    EXPECT_EQ(rowText(console, 22), "line 24");
    EXPECT_EQ(rowText(console, 23), "");
    EXPECT_EQ(rowText(console, 24), "status row 24");
    EXPECT_EQ(rowText(console, 25), "status row 25");
    expectCursor(console, {23, 1, false}, "at the bottom of the area");

    // A full bottom row scrolls only when the next byte arrives.
    console.write(std::string(80, 'z'));
    EXPECT_EQ(rowText(console, 22), "line 24");
    console.write("!");
    EXPECT_EQ(rowText(console, 22), std::string(80, 'z'));
    EXPECT_EQ(rowText(console, 23), "!");
    EXPECT_EQ(rowText(console, 24), "status row 24");
}

// A colour change affects later writes only. The third cell, never written, still has the colours
// 7 on 0.
TEST(ConsoleWrite, CellsKeepTheColourInForceWhenWritten) {
    Console console = doorConsole();
    console.setColour(14, 0);
    console.write("Y");
    console.setColour(10, 0);
    console.write("G");
    EXPECT_EQ(console.cell(1, 1), (Cell{'Y', 14, 0}));
    EXPECT_EQ(console.cell(1, 2), (Cell{'G', 10, 0}));
    EXPECT_EQ(console.cell(1, 3), (Cell{' ', 7, 0}));
}

// For a start with the wrap pending, column 81 is only a mark: the test leaves the cursor where
// filling the row put it and never passes 81 to placeCursor.
struct ControlCase {
    const char* label;
    Position start;
    std::string bytes;
    Position after;
};

// Tab stops are 1, 9, 17 and so on up to 73. From column 75 the next would be 81, so the tab ends
// on column 80 with the wrap pending. Cursor moves cross row ends but stop at the corners of the
// area and do not scroll.
TEST(ConsoleControlBytes, MoveTheCursorWithinTheScrollArea) {
    const ControlCase cases[] = {
        {"bell", {5, 7, false}, "\x07", {5, 7, false}},
        {"tab from column 1", {5, 1, false}, "\t", {5, 9, false}},
        {"tab from a stop", {5, 9, false}, "\t", {5, 17, false}},
        {"tab from column 75 ends the row", {5, 75, false}, "\t", {5, 80, true}},
        {"line feed", {5, 7, false}, "\n", {6, 1, false}},
        {"carriage return", {5, 7, false}, "\r", {6, 1, false}},
        {"11 homes", {5, 7, false}, "\x0b", {1, 1, false}},
        {"28 right", {5, 7, false}, "\x1c", {5, 8, false}},
        {"28 at column 80", {5, 80, false}, "\x1c", {6, 1, false}},
        {"28 at column 80 of the bottom row", {23, 80, false}, "\x1c", {23, 80, false}},
        {"29 left", {5, 7, false}, "\x1d", {5, 6, false}},
        {"29 at column 1", {10, 1, false}, "\x1d", {9, 80, false}},
        {"29 at column 1 of the top row", {1, 1, false}, "\x1d", {1, 1, false}},
        {"29 with the wrap pending", {5, 81, true}, "\x1d", {5, 80, false}},
        {"30 up", {5, 7, false}, "\x1e", {4, 7, false}},
        {"30 on the top row", {1, 7, false}, "\x1e", {1, 7, false}},
        {"31 down", {5, 7, false}, "\x1f", {6, 7, false}},
        {"31 on the bottom row", {23, 7, false}, "\x1f", {23, 7, false}},
    };
    for (const ControlCase& c : cases) {
        Console console = doorConsole();
        console.placeCursor(c.start.row, 1);
        // The dots show whether a move changes a cell, and they leave the wrap pending for the
        // case that needs it. Even on row 23 a full row does not scroll yet.
        console.write(std::string(80, '.'));
        if (!c.start.pending) console.placeCursor(c.start.row, c.start.col);
        console.write(c.bytes);
        expectCursor(console, c.after, c.label);
        // A tab is left out because it blanks the cells it passes.
        if (c.bytes != "\t") {
            EXPECT_EQ(rowText(console, c.start.row), std::string(80, '.')) << c.label;
        }
        EXPECT_EQ(rowText(console, 24), "status row 24") << c.label;
    }
}

// From column 3 the tab blanks columns 3 to 8 and the X lands on 9, leaving 11 of the 20 dots.
TEST(ConsoleControlBytes, TabBlanksUpToTheStop) {
    Console console = doorConsole();
    console.write(std::string(20, '.'));
    console.placeCursor(1, 3);
    console.write("\tX");
    EXPECT_EQ(rowText(console, 1), ".." + std::string(6, ' ') + "X" + std::string(11, '.'));
}

TEST(ConsoleControlBytes, BellRingsAndFormFeedBlanksTheArea) {
    Console console = doorConsole();
    console.write("text");
    console.placeCursor(10, 10);
    console.write("more\x07\x07");
    EXPECT_EQ(console.bells(), 2u);
    EXPECT_EQ(rowText(console, 10), "         more");
    // Form feed blanks the scroll area and homes the cursor, but spares the status rows, unlike
    // clear().
    console.write("\x0c");
    expectCursor(console, {1, 1, false}, "form feed");
    EXPECT_EQ(rowText(console, 1), "");
    EXPECT_EQ(rowText(console, 10), "");
    EXPECT_EQ(rowText(console, 24), "status row 24");
}

TEST(ConsoleControlBytes, OtherBytesAreStoredAsGlyphs) {
    Console console = doorConsole();
    // The length is given because the first byte is NUL, which would otherwise end the string at
    // once.
    const std::string bytes = std::string("\x00\x08\x1b\x7f\x01\xb3\xff", 7);
    console.write(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(console.cell(1, static_cast<int>(i) + 1).ch, static_cast<std::uint8_t>(bytes[i])) << i;
    }
    expectCursor(console, {1, 8, false}, "one column each");
}

// One byte per write, so the rule that moves a too long text to the next row cannot interfere. On
// column 80 the blank leaves the wrap pending, and the second left only cancels it, so the cursor
// stays on the erased cell.
void erase(Console& console) {
    console.write("\x1d");
    console.write(" ");
    console.write("\x1d");
}

// The first erase removes the b on row 23. The second steps back to column 80 of row 22 and blanks
// it, the third blanks column 79, so 78 letters remain.
TEST(ConsoleErase, LeftBlankLeftWorksBackAcrossAWrappedRow) {
    Console console = doorConsole();
    console.placeCursor(22, 1);
    console.write(std::string(80, 'a'));
    console.write("b");  // wraps to the bottom row
    for (int i = 0; i < 3; ++i) erase(console);
    EXPECT_EQ(rowText(console, 22), std::string(78, 'a'));
    EXPECT_EQ(rowText(console, 23), "");
    expectCursor(console, {22, 79, false}, "after three erases");
}

// The first left only cancels the pending wrap. If it moved to column 79 the wrong letter would
// go, and if the blank wrapped first, row 22 would scroll away.
TEST(ConsoleErase, RemovesTheCharacterJustWrittenOnColumn80OfTheBottomRow) {
    Console console = doorConsole();
    console.placeCursor(22, 1);
    console.write("above");
    console.placeCursor(23, 1);
    console.write(std::string(79, 'a'));
    console.write("z");
    expectCursor(console, {23, 80, true}, "row full");
    erase(console);
    EXPECT_EQ(rowText(console, 22), "above") << "an erase never scrolls";
    EXPECT_EQ(rowText(console, 23), std::string(79, 'a'));
    expectCursor(console, {23, 80, false}, "back on column 80");
    console.write("y");
    EXPECT_EQ(rowText(console, 23), std::string(79, 'a') + "y");
}

// blankRows covers columns 1 to 79 in the colour in force, so the # in column 80 remains. It ends
// without a pending wrap on row 23, and the line end that follows scrolls exactly once.
TEST(ConsoleLayout, BlankRowsLeavesTheStatusRowsAndTheCursorAtColumn80) {
    Console console = doorConsole();
    console.setColour(14, 0);
    for (int r = 1; r <= 23; ++r) {
        console.placeCursor(r, 1);
        console.write(std::string(80, '#'));
    }
    console.setColour(7, 0);
    blankRows(console, 1, 23);
    for (int r = 1; r <= 23; ++r) {
        EXPECT_EQ(rowText(console, r), std::string(79, ' ') + "#") << r;
        EXPECT_EQ(console.cell(r, 1), (Cell{' ', 7, 0})) << r;
    }
    EXPECT_EQ(rowText(console, 24), "status row 24");
    EXPECT_EQ(rowText(console, 25), "status row 25");
    expectCursor(console, {23, 80, false}, "after blankRows");
    console.lineEnd();
    console.write("next");
    EXPECT_EQ(rowText(console, 23), "next");
    EXPECT_EQ(rowText(console, 22), std::string(79, ' ') + "#");
}

TEST(ConsoleLayout, PlacementStaysInsideTheRestrictedArea) {
    Console console = doorConsole();
    console.placeCursor(25, 90);
    expectCursor(console, {23, 80, false}, "clamped");
    console.placeCursor(0, 0);
    expectCursor(console, {1, 1, false}, "clamped");
    console.restrictScrolling(1, 25);
    console.placeCursor(25, 3);
    expectCursor(console, {25, 3, false}, "whole screen again");
    // Shrinking the area pulls a cursor left outside it, here from row 25, back to its last row.
    console.restrictScrolling(1, 23);
    EXPECT_EQ(console.cursorRow(), 23);
    // A top below the bottom is ignored and the area in force stays.
    console.restrictScrolling(20, 10);
    EXPECT_EQ(console.scrollTop(), 1);
    EXPECT_EQ(console.scrollBottom(), 23);
}

// The status rows are blanked too, although the scroll area ends at row 23.
TEST(ConsoleLayout, ClearBlanksEverythingAndHomes) {
    Console console = doorConsole();
    console.placeCursor(12, 40);
    console.write("x");
    console.clear();
    for (int r = 1; r <= Console::rows; ++r) EXPECT_EQ(rowText(console, r), "") << r;
    expectCursor(console, {1, 1, false}, "clear");
}

TEST(ConsoleLayout, PlacedGlyphsStandFixedWhateverTheBytes) {
    Console console = doorConsole();
    console.write("conversation");
    const auto bells = console.bells();
    console.setColour(0, 7);
    // The ten bytes before the z's fill columns 71 to 80 and the rest is dropped. Row 25 lies
    // outside the scroll area, where placeCursor could not go.
    console.placeGlyphs(25, 71, "a\r\nb\a\f\t\x1b\x1d\x1e" + std::string(20, 'z'));
    EXPECT_EQ(rowText(console, 25), "status row 25" + std::string(57, ' ') + "a\r\nb\a\f\t\x1b\x1d\x1e");
    EXPECT_EQ(console.cell(25, 80), (Cell{0x1e, 0, 7})) << "cut at column 80, in the colour in force";
    EXPECT_EQ(rowText(console, 24), "status row 24");
    EXPECT_EQ(rowText(console, 1), "conversation") << "nothing scrolled or cleared";
    expectCursor(console, {1, 13, false}, "the cursor stays");
    EXPECT_EQ(console.bells(), bells);
    EXPECT_EQ(console.scrollBottom(), 23);

    // A start beyond column 80 or row 25 draws nothing; it is not clamped as placeCursor would do.
    console.placeGlyphs(24, 81, "off the screen");
    console.placeGlyphs(26, 1, "below it");
    EXPECT_EQ(rowText(console, 24), "status row 24");
}

// Moving the cursor or changing the colour counts although no cell differs, while an empty text
// does not. Only growth is checked, not its size, so one write may count more than once.
TEST(ConsoleLayout, ChangesGrowWithEveryVisibleChange) {
    Console console;
    auto before = console.changes();
    console.write("a");
    EXPECT_GT(console.changes(), before);
    before = console.changes();
    console.placeCursor(3, 3);
    EXPECT_GT(console.changes(), before);
    before = console.changes();
    console.setColour(10, 0);
    EXPECT_GT(console.changes(), before);
    before = console.changes();
    console.write("");
    EXPECT_EQ(console.changes(), before);
}

}  // namespace
