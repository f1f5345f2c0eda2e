#pragma once
// host/: the Linux platform: the ncursesw view and keys, termios lines, signals, the clock, DOS
// paths, code page 437, file reading. Besides comm/ and the entry point, the only place that
// makes a system call. It knows the console model, the records and the seams, and nothing of
// the routines above.

#include <memory>

#include "records/console_view.h"
#include "records/keyboard.h"

// The sysop's terminal through ncursesw: the console model drawn at the top left, keys read
// without waiting. Headless (no terminal, or the caller is on standard input and output):
// nothing is drawn and no key comes.
class TtyConsole : public ConsoleView, public Keyboard {
public:
    explicit TtyConsole(bool headless);
    ~TtyConsole() override;
    TtyConsole(const TtyConsole&) = delete;
    TtyConsole& operator=(const TtyConsole&) = delete;

    void update(const Console& console) override;
    void flush(const Console& console) override;
    bool drawsNothing() const override;
    std::string poll() override;
    void waitForInput(int lineHandle, int timeoutMs) override;

    // Gives the terminal back as found, the last screen left in view; safe to call twice.
    void restore();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
