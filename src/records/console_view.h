#pragma once
#include <string>
#include <string_view>

class Console;

// Draws the console model into the sysop's terminal, or nowhere when headless.
class ConsoleView {
public:
    virtual ~ConsoleView() = default;
    // Draws when enough time has passed since the last drawing (about 60 times a second at most).
    virtual void update(const Console& console) = 0;
    // Draws now: before blocking for a key or sleeping.
    virtual void flush(const Console& console) = 0;
    // True when nothing is ever drawn (no terminal for the sysop): the model need not be fed.
    virtual bool drawsNothing() const { return false; }

    // The terminal type drawn with in place of the terminal's own, for the sysop's log; empty
    // when the terminal's own type served or nothing is drawn.
    virtual std::string fallbackType() const { return {}; }
    // Why the terminal's own type was set aside, in words: unknown to the system, or unable to
    // move the cursor or clear the screen. Empty when no fallback is used.
    virtual std::string fallbackReason() const { return {}; }
    // Why the sysop's terminal is there but cannot be drawn on (no terminal type that the
    // system knows and can draw with); empty otherwise. Such a session ends at once.
    virtual std::string failure() const { return {}; }
    // A notice for the sysop where no local screen shows it: on standard error, unless that is
    // the caller's line. Nothing happens while the screen is drawn.
    virtual void noteWithoutScreen(std::string_view) {}
};
