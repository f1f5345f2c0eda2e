#pragma once
// Small helpers for tests that drive programs through a shell (tmux panes, the real binary).
#include <chrono>
#include <string>
#include <thread>

// The text as one single-quoted shell word.
std::string shellQuote(const std::string& text);
// Runs a shell command; what it printed on standard output.
std::string runCommand(const std::string& command);
// The whole file, or empty when it cannot be read.
std::string readWholeFile(const std::string& path);

// Polls `done` every 20 ms for up to `seconds`; whether it became true.
template <typename Done>
bool waitUntil(Done done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
