// A text with no control bytes is written a row at a time, and of a long one only the rows that
// stay on screen: the result must be the one of storing every byte in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.h"

namespace {

struct Start {
    int top, bottom;  // scroll area
    int row, col;
    bool pending;     // the cursor waits on column 80 for its wrap
};

// A screen full of older text in another colour, so that a row left alone shows.
Console startingConsole(const Start& s) {
    Console console;
    console.setColour(3, 1);
    for (int row = 1; row <= Console::rows; ++row) {
        console.placeCursor(row, 1);
        std::string old(Console::cols - 1, static_cast<char>('a' + row % 26));
        console.write(old);
    }
    console.restrictScrolling(s.top, s.bottom);
    console.setColour(14, 0);
    if (s.pending) {
        console.placeCursor(s.row, Console::cols);
        console.write("*");
    } else {
        console.placeCursor(s.row, s.col);
    }
    return console;
}

// Glyphs only, every one of them different from its neighbours: NUL, backspace and ESC are
// glyphs too, and so are the bytes above 127.
std::string glyphText(std::size_t size, unsigned seed) {
    static const std::string extra("\x00\x08\x1b\xb0\xdb\xff", 6);
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t k = i * 7 + seed;
        text.push_back(k % 11 == 0 ? extra[k % extra.size()] : static_cast<char>('0' + k % 75));
    }
    return text;
}

void expectSameConsole(const Console& fast, const Console& slow, const std::string& label) {
    ASSERT_EQ(fast.cursorRow(), slow.cursorRow()) << label;
    ASSERT_EQ(fast.cursorCol(), slow.cursorCol()) << label;
    ASSERT_EQ(fast.wrapPending(), slow.wrapPending()) << label;
    ASSERT_EQ(fast.foreground(), slow.foreground()) << label;
    ASSERT_EQ(fast.background(), slow.background()) << label;
    for (int row = 1; row <= Console::rows; ++row) {
        for (int col = 1; col <= Console::cols; ++col) {
            ASSERT_EQ(fast.cell(row, col), slow.cell(row, col)) << label << ", row " << row << ", column " << col;
        }
    }
}

// The byte-by-byte path is the one a text with a control byte takes; a bell at the end changes
// no cell and no cursor. Only when the text alone would just fit the rest of the row does the
// bell make the pair too long for it, so those starts are left to the tests of that rule.
void compareWithByteByByte(const Start& s, std::size_t size) {
    const std::string label = "area " + std::to_string(s.top) + "-" + std::to_string(s.bottom) + ", row " +
                              std::to_string(s.row) + ", column " + std::to_string(s.col) +
                              (s.pending ? " (wrap pending)" : "") + ", " + std::to_string(size) + " bytes";
    Console fast = startingConsole(s);
    Console slow = startingConsole(s);
    const int rest = fast.wrapPending() ? 1 : Console::cols - fast.cursorCol() + 1;
    if (fast.cursorCol() != 1 && static_cast<int>(size) == rest) return;
    const std::string text = glyphText(size, static_cast<unsigned>(s.row * 31 + s.col));
    const std::uint64_t changesBefore = fast.changes();
    fast.write(text);
    fast.write("\a");
    slow.write(text + "\a");
    expectSameConsole(fast, slow, label);
    EXPECT_EQ(fast.bells(), slow.bells()) << label;
    EXPECT_GT(fast.changes(), changesBefore + 1) << label << ": a view must see the change";
}

TEST(ConsoleFastPath, SameScreenCursorAndColoursAsByteByByte) {
    const std::vector<std::pair<int, int>> areas = {{1, 23}, {1, 25}, {5, 10}, {23, 23}};
    const std::vector<std::size_t> sizes = {1, 2, 79, 80, 81, 159, 160, 161, 5 * 80, 23 * 80 - 1, 23 * 80,
                                            23 * 80 + 1, 24 * 80 + 5, 25 * 80 + 1, 60 * 80 + 17};
    for (auto [top, bottom] : areas) {
        const int middle = (top + bottom) / 2;
        for (int row : {top, middle, bottom}) {
            for (int col : {1, 2, 41, 79, 80}) {
                for (std::size_t size : sizes) {
                    compareWithByteByByte({top, bottom, row, col, false}, size);
                    if (col == 80) compareWithByteByByte({top, bottom, row, col, true}, size);
                }
            }
        }
    }
}

// One long line, as a list can hold: thousands of rows scroll by and only the last stay.
TEST(ConsoleFastPath, ALongLineLeavesTheSameLastRows) {
    for (std::size_t size : {std::size_t{200'003}, std::size_t{80 * 2500}}) {
        compareWithByteByByte({1, 23, 23, 1, false}, size);
        compareWithByteByByte({1, 23, 7, 1, false}, size);
        compareWithByteByByte({1, 25, 25, 80, true}, size);
    }
}

}  // namespace
