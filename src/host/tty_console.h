#pragma once
// host/: the Linux platform: the ncursesw view and keys, termios lines, signals, the clock, DOS
// paths, code page 437, file reading. Besides comm/ and the entry point, the only place that
// makes a system call. It knows the console model, the records and the seams, and nothing of
// the routines above.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/console_view.h"
#include "records/keyboard.h"

// The terminal types tried, in order, when the sysop's TERM is one the system does not know or
// one that cannot move the cursor or clear the screen.
inline const std::vector<std::string> fallbackTerminalTypes = {"ansi", "vt100"};

// The sysop's terminal through ncursesw: the console model drawn at the top left, keys read
// without waiting. Headless (no terminal, or the caller is on standard input and output):
// nothing is drawn and no key comes. With the caller on standard input and output (the setting
// that puts it there, as written; empty for none), standard error may be the caller's line too,
// and then no notice goes there.
class TtyConsole : public ConsoleView, public Keyboard {
public:
    explicit TtyConsole(bool headless, std::string stdioCallerSetting = {},
                        const std::vector<std::string>& fallbackTypes = fallbackTerminalTypes);
    ~TtyConsole() override;
    TtyConsole(const TtyConsole&) = delete;
    TtyConsole& operator=(const TtyConsole&) = delete;

    void update(const Console& console) override;
    void flush(const Console& console) override;
    bool drawsNothing() const override;
    std::string poll() override;
    void waitForInput(int lineHandle, int timeoutMs) override;
    std::string noKeysReason() const override;
    std::string fallbackType() const override;
    std::string fallbackReason() const override;
    std::string failure() const override;
    std::string sizeShortfall() const override;
    void noteForSysop(std::string_view text) override;
    void noteAfterSession(std::string_view text) override;

    // Gives the terminal back as found, the last screen left in view, then writes the notes held
    // for the sysop; safe to call twice.
    void restore();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
