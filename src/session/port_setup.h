#pragma once
// session/: a session's beginning and end: the configuration and drop-file readers, port set-up
// and opening (here), and the ways out. It knows nothing of the main flow that orders them.

struct Door;

// Chooses and opens the port, arms the carrier-loss handler, draws the status rows.
void openSession(Door& door);
