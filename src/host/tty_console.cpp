#include "host/tty_console.h"

// Before term.h, whose capability macros (tab, lines, columns, ...) would rewrite its names.
#include "screen/console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "host/cp437.h"
#include "host/key_map.h"
#include "host/same_file.h"
#include "host/system_environment.h"
#include "host/signals.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto frameTime = std::chrono::microseconds(1000000 / 60);

// The frame limiter asks the time for every text a search shows. The coarse clock answers in a
// few nanoseconds, and its grain of a few milliseconds is nothing against a frame.
SteadyClock::time_point frameClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return SteadyClock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}
constexpr int escapeDelayMs = 50;  // long enough for a key's escape sequence to arrive whole

// The PC numbers its colours blue-green-red, curses red-green-blue.
constexpr short cursesColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short cursesColour(int pcColour) {
    return static_cast<short>(cursesColours[pcColour & 7] + (pcColour >= 8 ? 8 : 0));
}

std::string* collected = nullptr;

int collectByte(int c) {
    collected->push_back(static_cast<char>(c));
    return c;
}

// Written whole: without SA_RESTART a signal can cut a write to a busy terminal short, and a
// control string half sent would leave the terminal in the wrong mode.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0 || errno != EINTR) {
            // The terminal is gone, or takes nothing and never will (asking again would spin):
            // nothing more can be given back.
            return;
        }
    }
}

// A terminal control string written beside curses, which has flushed its own output before;
// so the order holds.
void emit(const char* sequence) {
    if (sequence == nullptr) return;
    std::string bytes;
    collected = &bytes;
    tputs(sequence, 1, collectByte);
    collected = nullptr;
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, bytes);
}

bool hasString(const char* capability) {
    const char* const value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// Why this terminal type (null: the one TERM names) cannot carry the local screen, in words;
// empty when it can. The screen is drawn by moving the cursor and starts with a clear, so a type
// that the system knows without those (dumb) would show nothing. Asked of setupterm, which,
// unlike newterm, leaves nothing allocated when the type is unknown.
std::string unusableBecause(const char* type) {
    int error = 0;
    TERMINAL* const previous = cur_term;
    if (setupterm(type, STDOUT_FILENO, &error) != OK) return "is unknown to the system";
    const bool moves = hasString("cup");
    const bool clears = hasString("clear");
    del_curterm(set_curterm(previous));
    if (!moves && !clears) return "cannot move the cursor (cup) or clear the screen (clear)";
    if (!moves) return "cannot move the cursor (cup)";
    if (!clears) return "cannot clear the screen (clear)";
    return {};
}

// How many rows from the top the last screen needs: the last row that holds text (a blank with
// no background colour is none). After a start-up error only the first few rows do.
int rowsHoldingText(const Console& screen) {
    for (int row = Console::rows; row >= 1; --row) {
        for (int col = 1; col <= Console::cols; ++col) {
            const Cell& cell = screen.cell(row, col);
            const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;  // 255 shows as a blank too
            if (!blank || cell.bg != 0) return row;
        }
    }
    return 0;
}

// The model last drawn, for the way out of an uncaught exception; null when none is.
const Console* lastDrawn = nullptr;

// Curses switched to the alternate screen when it started and this program switched straight
// back; switching once more just before leaving makes curses' own switch back on leaving land
// on the screen the door drew on, which then stays in view. The shell's prompt comes on the row
// after the last that holds text; only when that row is the terminal's last line does one more
// line end scroll the screen up, so that nothing the door left is lost.
void leaveCurses() {
    const int textRows = lastDrawn != nullptr ? rowsHoldingText(*lastDrawn) : Console::rows;
    attrset(A_NORMAL);
    const int promptRow = std::min(textRows, LINES - 1);  // counted from 0
    move(promptRow, 0);
    refresh();
    // Entering the alternate screen saves the cursor with the attributes in effect, and curses'
    // leaving it restores them: they must be the terminal's own by then, or the shell's next text
    // comes in the door's last colours.
    emit(exit_attribute_mode);
    emit(orig_pair);
    emit(enter_ca_mode);
    endwin();
    if (cursor_address != nullptr) emit(tiparm(cursor_address, promptRow, 0));
    if (textRows >= LINES) emit("\n");
}

std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void terminateWithTerminalBack() {
    if (stdscr != nullptr && !isendwin()) leaveCurses();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

int bytesWaiting(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

struct TtyConsole::Impl {
    bool active = false;     // curses runs on the terminal
    bool inputOpen = false;  // standard input may still give keys
    bool keyMayWait = false; // the last poll gave a key: curses may hold more than poll() sees
    int colours = 0;         // 16, 8, or 0 when only attributes tell colours apart
    bool pairZero = false;   // light grey on black is the terminal's own pair 0
    Console shown;           // the model as last drawn
    bool drawnOnce = false;
    std::uint64_t drawnChanges = 0;
    std::uint64_t drawnBells = 0;
    SteadyClock::time_point lastDraw{};
    std::string savedLocale;
    // The sysop's setting that put the caller on standard input and output; empty where none did.
    std::string stdioCallerSetting;
    std::string usedInstead;  // the fallback terminal type drawn with, if any
    std::string whyInstead;   // why the terminal's own type was not
    std::string failure;      // why curses could not start on a terminal that is there
    std::string heldNotes;    // lines for standard error, written once the terminal is back
    int startRows = 0;        // the terminal's size as curses started
    int startCols = 0;

    void start(const std::vector<std::string>& fallbackTypes);
    bool openTerminal(const std::vector<std::string>& fallbackTypes);
    bool stderrIsCallersLine() const;
    bool stderrIsTheScreen() const;
    void setUpColours();
    short pairFor(int fg, int bg) const;
    void putCell(int row, int col, const Cell& cell) const;
    bool unchanged(const Console& console) const;
    void draw(const Console& console);
    void paint() const;
    void redrawAfterResize() const;
    void finish();
};

void TtyConsole::Impl::start(const std::vector<std::string>& fallbackTypes) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    savedLocale = current != nullptr ? current : "C";
    // Only for curses' wide output: no text of the door goes through the locale. The code page
    // glyphs need UTF-8; a host that starts the door with no locale set still gets them.
    std::setlocale(LC_CTYPE, "");
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!openTerminal(fallbackTypes)) {
        std::setlocale(LC_CTYPE, savedLocale.c_str());
        writeAll(STDERR_FILENO, "zandroft: " + failure + "\n");
        return;
    }
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    typeahead(-1);  // every refresh draws the whole change, keys or not
    set_escdelay(escapeDelayMs);
    setUpColours();
    curs_set(1);
    // Curses has switched to the alternate screen, which this refresh sends out: switch straight
    // back, so that the last screen stays in view after the door ends, as on DOS. The main
    // screen is cleared at the first drawing.
    refresh();
    emit(exit_ca_mode);
    // Back on the main screen the cursor is wherever the shell left it and the old text is still
    // there, while curses believes in a blank screen with the cursor at home: make that true.
    emit(clear_screen);
    clearok(curscr, TRUE);
    active = true;
    startRows = LINES;
    startCols = COLS;
    lastDrawn = &shown;
    inputOpen = true;
    if (std::get_terminate() != terminateWithTerminalBack) {
        previousTerminate = std::set_terminate(terminateWithTerminalBack);
    }
}

// Curses on the terminal's own type, or else on the first fallback that can carry the screen.
bool TtyConsole::Impl::openTerminal(const std::vector<std::string>& fallbackTypes) {
    std::string refused = unusableBecause(nullptr);
    if (refused.empty()) {
        if (newterm(nullptr, stdout, stdin) != nullptr) return true;
        refused = "could not be started";
    }
    const std::optional<std::string> ownType = systemEnvironment().variable("TERM");
    const char* own = ownType ? ownType->c_str() : nullptr;
    const std::string ownReason = own == nullptr || *own == '\0'
                                      ? std::string("TERM is not set")
                                      : "the terminal type " + std::string(own) + " (TERM) " + refused;
    std::string tried;
    for (const std::string& type : fallbackTypes) {
        std::string fallbackRefused = unusableBecause(type.c_str());
        if (fallbackRefused.empty()) {
            if (newterm(type.c_str(), stdout, stdin) != nullptr) {
                usedInstead = type;
                whyInstead = ownReason;
                return true;
            }
            fallbackRefused = "could not be started";
        }
        tried += ", " + type + " " + fallbackRefused;
    }
    failure = "no local screen: " + ownReason + tried;
    return false;
}

void TtyConsole::Impl::setUpColours() {
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) colours = 16;
    else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) colours = 8;
    else return;
    // Curses keeps pair 0 for the terminal's own colours, taken to be light grey on black.
    pairZero = COLOR_PAIRS <= colours * 8;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < colours; ++fg) {
            const short pair = pairFor(fg, bg);
            if (pair != 0) init_pair(pair, cursesColour(fg), cursesColour(bg));
        }
    }
}

short TtyConsole::Impl::pairFor(int fg, int bg) const {
    const int index = bg * colours + fg;
    if (!pairZero) return static_cast<short>(index + 1);
    // Too few pairs for one each: light grey on black uses pair 0 and black on black the
    // number it leaves free.
    constexpr int greyOnBlack = 7;
    if (index == greyOnBlack) return 0;
    if (index == 0) return greyOnBlack;
    return static_cast<short>(index);
}

void TtyConsole::Impl::putCell(int row, int col, const Cell& cell) const {
    const int fg = cell.fg & 15;
    const int bg = cell.bg & 7;
    attr_t attributes = A_NORMAL;
    short pair = 0;
    if (colours == 16) {
        pair = pairFor(fg, bg);
    } else {
        if (fg >= 8) attributes |= A_BOLD;
        if (colours == 8) pair = pairFor(fg & 7, bg);
        else if (bg != 0) attributes |= A_REVERSE;
    }
    const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
    cchar_t drawn{};
    setcchar(&drawn, glyph, attributes, pair, nullptr);
    mvadd_wch(row - 1, col - 1, &drawn);
}

bool TtyConsole::Impl::unchanged(const Console& console) const {
    return drawnOnce && console.changes() == drawnChanges && console.bells() == drawnBells;
}

void TtyConsole::Impl::draw(const Console& console) {
    const bool ring = console.bells() != drawnBells;
    shown = console;
    drawnOnce = true;
    drawnChanges = console.changes();
    drawnBells = console.bells();
    lastDraw = frameClock();
    if (ring) beep();
    paint();
}

// The part of the 80 x 25 model that fits the terminal, at its top left, and the cursor.
void TtyConsole::Impl::paint() const {
    const int rowsShown = std::min(LINES, Console::rows);
    const int colsShown = std::min(COLS, Console::cols);
    for (int row = 1; row <= rowsShown; ++row) {
        for (int col = 1; col <= colsShown; ++col) putCell(row, col, shown.cell(row, col));
    }
    const int cursorRow = std::clamp(shown.cursorRow(), 1, std::max(rowsShown, 1));
    const int cursorCol = std::clamp(shown.cursorCol(), 1, std::max(colsShown, 1));
    move(cursorRow - 1, cursorCol - 1);
    refresh();
}

void TtyConsole::Impl::redrawAfterResize() const {
    erase();
    clearok(curscr, TRUE);
    paint();
}

void TtyConsole::Impl::finish() {
    paint();
    leaveCurses();
    lastDrawn = nullptr;
    std::setlocale(LC_CTYPE, savedLocale.c_str());
}

// With the caller on standard input and output, a host usually hands over standard error on
// the same line; one that sends it elsewhere (a file) gets the notices there.
bool TtyConsole::Impl::stderrIsCallersLine() const {
    if (stdioCallerSetting.empty()) return false;
    struct stat err {};
    if (fstat(STDERR_FILENO, &err) != 0) return true;  // nowhere to write anyway
    for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        if (sameFile(err, fd)) return true;
    }
    return false;
}

// The local screen is drawn on standard output.
bool TtyConsole::Impl::stderrIsTheScreen() const {
    struct stat err {};
    return fstat(STDERR_FILENO, &err) != 0 || sameFile(err, STDOUT_FILENO);
}

TtyConsole::TtyConsole(bool headless, std::string stdioCallerSetting, const std::vector<std::string>& fallbackTypes)
    : impl_(std::make_unique<Impl>()) {
    impl_->stdioCallerSetting = std::move(stdioCallerSetting);
    if (!headless) impl_->start(fallbackTypes);
}

TtyConsole::~TtyConsole() { restore(); }

void TtyConsole::update(const Console& console) {
    if (!impl_->active || impl_->unchanged(console)) return;
    if (impl_->drawnOnce && frameClock() - impl_->lastDraw < frameTime) return;
    impl_->draw(console);
}

void TtyConsole::flush(const Console& console) {
    if (!impl_->active || impl_->unchanged(console)) return;
    impl_->draw(console);
}

bool TtyConsole::drawsNothing() const { return !impl_->active; }

std::string TtyConsole::poll() {
    impl_->keyMayWait = false;
    if (!impl_->active || !impl_->inputOpen) return {};
    for (;;) {
        wint_t code = 0;
        const int status = get_wch(&code);
        if (status == ERR) return {};
        if (status == KEY_CODE_YES && code == KEY_RESIZE) {
            impl_->redrawAfterResize();
            continue;
        }
        std::string key = pcKeyFor(status == KEY_CODE_YES, static_cast<std::uint32_t>(code));
        if (!key.empty()) {
            impl_->keyMayWait = true;
            return key;
        }
    }
}

void TtyConsole::waitForInput(int lineHandle, int timeoutMs) {
    if (impl_->keyMayWait) {
        impl_->keyMayWait = false;
        return;
    }
    pollfd fds[3];
    nfds_t count = 0;
    const bool watchKeys = impl_->active && impl_->inputOpen;
    if (watchKeys) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    if (lineHandle >= 0) fds[count++] = {lineHandle, POLLIN, 0};
    const int wake = signals::wakeHandle();
    if (wake >= 0) fds[count++] = {wake, POLLIN, 0};
    // A signal ends the wait (EINTR) like a key would; the caller looks at the flags next.
    if (::poll(fds, count, timeoutMs) <= 0 || !watchKeys) return;
    const short seen = fds[0].revents;
    // A terminal that hung up or failed stays readable for ever: stop watching it, or every
    // wait would return at once. Readable with nothing to read is a hang-up too.
    if ((seen & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
        ((seen & POLLIN) != 0 && bytesWaiting(STDIN_FILENO) == 0)) {
        impl_->inputOpen = false;
    }
}

std::string TtyConsole::noKeysReason() const {
    if (impl_->active) return impl_->inputOpen ? std::string() : "the sysop's terminal hung up";
    if (!impl_->failure.empty()) return impl_->failure;
    if (!impl_->stdioCallerSetting.empty()) return "standard input and output are the caller's line (" + impl_->stdioCallerSetting + ")";
    if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
    if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
    return "no local screen";
}

std::string TtyConsole::fallbackType() const { return impl_->usedInstead; }

std::string TtyConsole::fallbackReason() const { return impl_->whyInstead; }

std::string TtyConsole::failure() const { return impl_->failure; }

std::string TtyConsole::sizeShortfall() const {
    if (!impl_->active || (impl_->startRows >= Console::rows && impl_->startCols >= Console::cols)) return {};
    return "the sysop's terminal is " + std::to_string(impl_->startCols) + " x " + std::to_string(impl_->startRows) +
           ", smaller than the " + std::to_string(Console::cols) + " x " + std::to_string(Console::rows) +
           " of the local screen: only its top left part is shown";
}

void TtyConsole::noteForSysop(std::string_view text) {
    if (impl_->stderrIsCallersLine() || (impl_->active && impl_->stderrIsTheScreen())) return;
    writeAll(STDERR_FILENO, "zandroft: " + std::string(text) + "\n");
}

void TtyConsole::noteAfterSession(std::string_view text) {
    if (impl_->stderrIsCallersLine()) return;
    const std::string line = "zandroft: " + std::string(text) + "\n";
    // A line written now to the terminal of the screen would land in the middle of the screen.
    if (impl_->active && impl_->stderrIsTheScreen()) impl_->heldNotes += line;
    else writeAll(STDERR_FILENO, line);
}

void TtyConsole::restore() {
    if (!impl_->active) return;
    impl_->active = false;
    impl_->finish();
    writeAll(STDERR_FILENO, impl_->heldNotes);
    impl_->heldNotes.clear();
}
