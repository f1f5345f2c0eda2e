#pragma once
// Draws for tests that try many inputs: a fixed seed gives the same sequence on every target and
// every run, so a failing round can be named and played again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SeededRandom {
public:
    // Any seed but 0, which the sequence never leaves.
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

    // xorshift64: plain 64-bit arithmetic, nothing that differs between C libraries.
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    char pick(std::string_view bytes) { return bytes[below(bytes.size())]; }

    // `length` bytes drawn from `bytes`.
    std::string text(std::size_t length, std::string_view bytes) {
        std::string drawn(length, ' ');
        for (char& c : drawn) c = pick(bytes);
        return drawn;
    }
    // The same, with `rare` in place of a drawn byte one time in `oneIn`.
    std::string text(std::size_t length, std::string_view bytes, char rare, std::size_t oneIn) {
        std::string drawn(length, ' ');
        for (char& c : drawn) c = below(oneIn) == 0 ? rare : pick(bytes);
        return drawn;
    }

private:
    std::uint64_t state_;
};
