#pragma once

struct Door;

// Between two steps of the flow: a SIGTERM or SIGINT (or a SIGHUP in a session without a port)
// ends the session in order. Throws SessionInterrupted; does nothing while the session ends.
void checkInterrupt(Door& door);
