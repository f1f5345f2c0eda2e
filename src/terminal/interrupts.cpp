#include "terminal/interrupts.h"

#include "host/signals.h"
#include "records/door.h"
#include "records/door_error.h"

void interruptIfAsked(Door& door) {
    if (door.ending) return;
    // With a port open, a hang-up is the kit's carrier loss; without one, the terminal is gone.
    if (signals::terminateSeen() || (signals::hangupSeen() && !door.carrierHandlerArmed)) {
        throw SessionInterrupted{};
    }
}

bool sessionSignalled() { return signals::anySeen(); }
