#pragma once
#include "records/door.h"

// What checkInterrupt does once a signal has come.
void interruptIfAsked(Door& door);

// Between two steps of the flow: a SIGTERM or SIGINT (or a SIGHUP in a session without a port)
// ends the session in order. Throws SessionInterrupted; does nothing while the session ends.
// Inline, since every text sent comes here: without a signal it is a look at two flags.
inline void checkInterrupt(Door& door) {
    if (door.host.signals.anySeen()) interruptIfAsked(door);
}
// A signal that ends the session (SIGHUP, SIGTERM, SIGINT or SIGQUIT) has come. Every pause stops
// for it without throwing, so that a way out already under way goes on at once.
bool sessionSignalled(const Door& door);
