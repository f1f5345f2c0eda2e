#pragma once
#include <cstddef>
#include <memory>

#include "records/input_watch.h"

struct Door;

// For loops that can run long without a kit call (a silent search, a NUL flood, a long line,
// a huge folder). Cheap enough to call often: once 64 KiB of input has been counted here, or
// 50 ms have passed on the steady clock, it looks for a signal (checkInterrupt) and for a
// hang-up (comCheckCarrier), either of which throws to end the session in order.
void lookUp(Door& door, std::size_t inputBytes = 0);
// The same look at once: after a wait for input that ended without bytes.
void lookUpNow(Door& door);

// These look-ups, for a file read on a floor that cannot call them.
std::unique_ptr<InputWatch> inputWatch(Door& door);
