#pragma once
#include <string>

// The local keyboard: a read that neither waits nor echoes.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Nothing, one character, or NUL and the PC scan code of an extended key.
    virtual std::string poll() = 0;
    // Blocks until a key may be waiting, lineHandle (when not -1) is readable, or a signal
    // arrived. Never spins.
    virtual void waitForInput(int lineHandle) = 0;
};
