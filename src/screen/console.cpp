#include "screen/console.h"

#include <algorithm>
#include <string>

namespace {
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t horizontalTab = 9;
constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t home = 11;
constexpr std::uint8_t formFeed = 12;
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t right = 28;
constexpr std::uint8_t left = 29;
constexpr std::uint8_t up = 30;
constexpr std::uint8_t down = 31;
constexpr int tabWidth = 8;

// The bytes below 32 that act instead of showing a glyph.
constexpr std::uint32_t controlBytes = (1u << bell) | (1u << horizontalTab) | (1u << lineFeed) | (1u << home) |
                                       (1u << formFeed) | (1u << carriageReturn) | (1u << right) | (1u << left) |
                                       (1u << up) | (1u << down);

bool holdsControlBytes(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 32 && ((controlBytes >> byte) & 1u) != 0) return true;
    }
    return false;
}
}  // namespace

Cell Console::blank() const {
    return Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
}

void Console::setColour(int fg, int bg) {
    fg_ = fg & 0x0F;
    bg_ = bg & 0x07;
    ++changes_;
}

void Console::write(std::string_view text) {
    if (text.empty()) return;
    // A text that fits on one row is never split over two locally.
    auto rest = static_cast<std::size_t>(cols - cursorCol() + 1);
    if (text.size() > rest && col_ != 1) lineEnd();
    if (holdsControlBytes(text)) {
        for (char c : text) putByte(static_cast<std::uint8_t>(c));
    } else {
        writeGlyphs(text);
    }
}

// The same cells, cursor and colours as storing each glyph in turn, a row at a time. Of a text
// longer than the scroll area, only the rows that stay in it are written: the rows before them
// would scroll out before the text ends (a long line wraps into hundreds of thousands of rows).
void Console::writeGlyphs(std::string_view text) {
    std::size_t done = 0;
    if (col_ <= cols) {
        done = std::min(text.size(), static_cast<std::size_t>(cols - col_ + 1));
        fillRow(row_, col_, text.substr(0, done));
        col_ += static_cast<int>(done);
    }
    // Each later row starts with the deferred wrap.
    std::size_t rowsLeft = (text.size() - done + cols - 1) / cols;
    const auto areaRows = static_cast<std::size_t>(bottom_ - top_ + 1);
    if (rowsLeft > areaRows) {
        // From the bottom row, the last areaRows rows each scroll in and fill the whole area.
        done += (rowsLeft - areaRows) * cols;
        rowsLeft = areaRows;
        row_ = bottom_;
    }
    for (; rowsLeft > 0; --rowsLeft) {
        lineEnd();
        const std::string_view glyphs = text.substr(done, cols);
        fillRow(row_, 1, glyphs);
        col_ = 1 + static_cast<int>(glyphs.size());
        done += glyphs.size();
    }
    ++changes_;
}

void Console::fillRow(int row, int col, std::string_view glyphs) {
    Cell* cell = &at(row, col);
    const Cell coloured = blank();
    for (char c : glyphs) {
        *cell = coloured;
        cell->ch = static_cast<std::uint8_t>(c);
        ++cell;
    }
}

void Console::lineEnd() {
    col_ = 1;
    if (row_ >= bottom_) {
        scrollUp();
    } else {
        ++row_;
    }
    ++changes_;
}

void Console::placeCursor(int row, int col) {
    row_ = std::clamp(row, top_, bottom_);
    col_ = std::clamp(col, 1, cols);
    ++changes_;
}

void Console::restrictScrolling(int top, int bottom) {
    top = std::clamp(top, 1, rows);
    bottom = std::clamp(bottom, 1, rows);
    if (top > bottom) return;
    top_ = top;
    bottom_ = bottom;
    row_ = std::clamp(row_, top_, bottom_);
    ++changes_;
}

void Console::clear() {
    cells_.fill(blank());
    placeCursor(1, 1);
}

void Console::placeGlyphs(int row, int col, std::string_view text) {
    if (row < 1 || row > rows || col < 1 || col > cols) return;
    const std::size_t room = static_cast<std::size_t>(cols - col + 1);
    Cell* cell = &at(row, col);
    for (char c : text.substr(0, room)) {
        *cell = blank();
        cell->ch = static_cast<std::uint8_t>(c);
        ++cell;
    }
    ++changes_;
}

void Console::putByte(std::uint8_t byte) {
    switch (byte) {
        case bell:
            ++bells_;
            break;
        case horizontalTab:
            tab();
            break;
        case lineFeed:
        case carriageReturn:
            lineEnd();
            break;
        case home:
            row_ = top_;
            col_ = 1;
            break;
        case formFeed:
            blankArea();
            row_ = top_;
            col_ = 1;
            break;
        case right:
            cursorRight();
            break;
        case left:
            cursorLeft();
            break;
        case up:
            if (row_ > top_) --row_;
            break;
        case down:
            if (row_ < bottom_) ++row_;
            break;
        default:
            putGlyph(byte);
            break;
    }
    ++changes_;
}

void Console::putGlyph(std::uint8_t byte) {
    if (col_ > cols) lineEnd();  // the deferred wrap
    Cell& c = at(row_, col_);
    c = blank();
    c.ch = byte;
    ++col_;
}

// Blanks up to the next stop (9, 17, ... 73, then the end of the row).
void Console::tab() {
    do {
        putGlyph(' ');
    } while (col_ <= cols && (col_ - 1) % tabWidth != 0);
}

void Console::cursorRight() {
    if (col_ < cols) {
        ++col_;
    } else if (row_ < bottom_) {
        ++row_;
        col_ = 1;
    }
}

void Console::cursorLeft() {
    if (col_ > cols) {
        col_ = cols;  // off the pending wrap, onto the character written last
    } else if (col_ > 1) {
        --col_;
    } else if (row_ > top_) {
        --row_;
        col_ = cols;
    }
}

void Console::blankArea() {
    for (int r = top_; r <= bottom_; ++r) {
        std::fill_n(&at(r, 1), cols, blank());
    }
}

void Console::scrollUp() {
    // The top row of the area leaves and comes back blank at the bottom. Moved by hand: a
    // rotate by one is a cycle of single moves, and a long search scrolls once a line.
    const std::uint8_t leaving = rowOrder_[top_ - 1];
    std::copy(rowOrder_.begin() + top_, rowOrder_.begin() + bottom_, rowOrder_.begin() + (top_ - 1));
    rowOrder_[bottom_ - 1] = leaving;
    std::fill_n(&at(bottom_, 1), cols, blank());
}

void blankRows(Console& console, int top, int bottom) {
    const std::string blanks(Console::cols - 1, ' ');
    for (int row = top; row <= bottom; ++row) {
        console.placeCursor(row, 1);
        console.write(blanks);
    }
}
