#pragma once
// screen/: the console model. Its 80 x 25 cells and cursor follow the console rules and nothing
// else: it knows the standard library only, not the door's records, not the host that draws it,
// not Linux.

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

// The deferred wrap: writing column 80 leaves the cursor on column 80 with a wrap pending; the
// wrap happens only when the next byte is stored, so a full row followed by a line end moves
// one row down, not two. While the wrap is pending the cursor still stands on column 80, so
// "the rest of the row" is that one column: a one-byte text never forces a line end (a glyph
// wraps by the pending wrap, a control byte acts in place) and any longer text starts on the
// next row. For cursor movement the pending cursor counts as just past column 80: cursor left
// lands on column 80 itself, which is what lets an erase remove the character written there.
class Console {
public:
    static constexpr int rows = 25;
    static constexpr int cols = 80;

    void setColour(int fg, int bg);  // fg 0-15, bg 0-7; other bits are ignored
    // Writes text by the console rules: a text longer (in bytes, control bytes included) than
    // the rest of the row starts a new row unless the cursor is at column 1; then the deferred
    // wrap at column 80 and the control bytes 7, 9, 10, 11, 12, 13, 28-31; every other byte is
    // stored as its glyph.
    void write(std::string_view text);
    void lineEnd();
    // Clamped to the screen and, while scrolling is restricted, to the scroll area.
    void placeCursor(int row, int col);
    // Rows outside 1-25 are clamped, a top below the bottom is ignored; a cursor outside the
    // new area moves to its nearest row.
    void restrictScrolling(int top, int bottom);
    void clear();  // the whole screen, cursor to row 1, column 1 (the top of the scroll area)
    // Rows that stand fixed (the status rows): every byte from (row, col) on is stored as its
    // glyph in the current colour, control bytes included; nothing wraps or scrolls, a text is
    // cut at column 80, and the cursor and the scroll area stay where they are.
    void placeGlyphs(int row, int col, std::string_view text);

    const Cell& cell(int row, int col) const { return cells_[rowStart(row) + (col - 1)]; }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_ > cols ? cols : col_; }  // where the cursor is shown
    bool wrapPending() const { return col_ > cols; }
    int scrollTop() const { return top_; }
    int scrollBottom() const { return bottom_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    // Grows whenever a cell, the cursor or the colours change, so a view can skip idle redraws
    // (and with every bell, so such a view still rings it).
    std::uint64_t changes() const { return changes_; }
    // Grows with every bell (byte 7); the view rings the terminal's bell.
    std::uint64_t bells() const { return bells_; }

private:
    void writeGlyphs(std::string_view text);
    void fillRow(int row, int col, std::string_view glyphs);
    void putByte(std::uint8_t byte);
    void putGlyph(std::uint8_t byte);
    void tab();
    void cursorRight();
    void cursorLeft();
    void blankArea();
    void scrollUp();
    Cell& at(int row, int col) { return cells_[rowStart(row) + (col - 1)]; }
    std::size_t rowStart(int row) const { return static_cast<std::size_t>(rowOrder_[row - 1]) * cols; }
    static constexpr std::array<std::uint8_t, rows> screenOrder() {
        std::array<std::uint8_t, rows> order{};
        for (int r = 0; r < rows; ++r) order[r] = static_cast<std::uint8_t>(r);
        return order;
    }
    Cell blank() const;

    std::array<Cell, rows * cols> cells_{};
    // Which stored row each screen row shows: a scroll turns this round instead of moving every
    // cell, so a long search is not slowed by the console.
    std::array<std::uint8_t, rows> rowOrder_ = screenOrder();
    int row_ = 1;
    int col_ = 1;  // cols + 1 while the wrap is pending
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
