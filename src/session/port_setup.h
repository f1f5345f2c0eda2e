#pragma once

struct Door;

// Chooses and opens the port, arms the carrier-loss handler, draws the status rows.
void openSession(Door& door);
