#pragma once
#include <string>

// The local keyboard: a read that neither waits nor echoes.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Nothing, one character, or NUL and the PC scan code of an extended key.
    virtual std::string poll() = 0;
    // Blocks until a key may be waiting, lineHandle (when not -1) is readable, a signal arrived,
    // or timeoutMs (when not -1) has passed. Never spins.
    virtual void waitForInput(int lineHandle, int timeoutMs) = 0;
    // Why no key can ever come (no terminal to type on), or empty while keys can come. A local
    // session takes its keys from here alone, so without any it ends at once.
    virtual std::string noKeysReason() const { return {}; }
};
