#include "terminal/interrupts.h"

#include "records/door.h"
#include "records/door_error.h"

void interruptIfAsked(Door& door) {
    if (door.ending) return;
    // With a port open, a hang-up is the kit's carrier loss; without one, the terminal is gone.
    const SignalFlags& signals = door.host.signals;
    if (signals.terminateSeen() || (signals.hangupSeen() && !door.carrierHandlerArmed)) {
        throw SessionInterrupted{};
    }
}

bool sessionSignalled(const Door& door) { return door.host.signals.anySeen(); }
