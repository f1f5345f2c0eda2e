#pragma once
#include <chrono>
#include <cstdint>

struct Door;

// Waits for pauseSeconds changes of the whole-second clock (one for a negative count), sleeping
// in between; nothing else is read meanwhile. A signal that ends the session ends the wait.
void waitSeconds(Door& door, std::int16_t pauseSeconds);

// Sleeps until the clock has moved on by pause, across midnight too; a signal that ends the
// session ends the wait.
void pauseOnClock(Door& door, std::chrono::nanoseconds pause);
