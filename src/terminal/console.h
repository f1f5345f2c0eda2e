#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The sysop's 80 x 25 text screen as the door sees it. Every cell is decided here; the host
// only draws what this model holds. Rows and columns count from 1.
struct Cell {
    std::uint8_t ch = ' ';  // a code page 437 byte
    std::uint8_t fg = 7;    // 0-15
    std::uint8_t bg = 0;    // 0-7
    bool operator==(const Cell&) const = default;
};

class Console {
public:
    static constexpr int rows = 25;
    static constexpr int cols = 80;

    void setColour(int fg, int bg);
    // Writes text by the console rules: a text that does not fit the rest of the row starts a
    // new row (unless at column 1), the deferred wrap at column 80, the control bytes.
    void write(std::string_view text);
    void lineEnd();
    void placeCursor(int row, int col);
    void restrictScrolling(int top, int bottom);
    void clear();  // the whole screen, cursor to row 1, column 1

    const Cell& cell(int row, int col) const { return cells_[(row - 1) * cols + (col - 1)]; }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }
    int scrollTop() const { return top_; }
    int scrollBottom() const { return bottom_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    // Grows whenever a cell, the cursor or the colours change, so a view can skip idle redraws.
    std::uint64_t changes() const { return changes_; }
    // Grows with every bell (byte 7); the view rings the terminal's bell.
    std::uint64_t bells() const { return bells_; }

private:
    void putByte(std::uint8_t byte);
    void scrollUp();
    std::array<Cell, rows * cols> cells_{};
    int row_ = 1;
    int col_ = 1;
    int top_ = 1;
    int bottom_ = rows;
    int fg_ = 7;
    int bg_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t bells_ = 0;
};

// Place the cursor at column 1 of each row and write 79 blanks; the cursor stays at column 80
// of the bottom row.
void blankRows(Console& console, int top, int bottom);
