#pragma once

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
};
