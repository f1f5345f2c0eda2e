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
    // Why the sysop's terminal cannot show the whole 80 x 25 screen, as it was when the door
    // started (its size in words); empty when it can, or when nothing is drawn.
    virtual std::string sizeShortfall() const { return {}; }
    // One line for the sysop on standard error, where that is neither the caller's line nor the
    // terminal the local screen is drawn on (the screen says it there).
    virtual void noteForSysop(std::string_view) {}
    // One line on standard error unless that is the caller's line; on the terminal of the local
    // screen it is held until the terminal is given back, below the last screen.
    virtual void noteAfterSession(std::string_view) {}
};
