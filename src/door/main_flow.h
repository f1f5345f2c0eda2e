#pragma once

struct Door;

// The whole run: start-up, the loop of menus, and every way out. Returns the exit status.
int runDoor(Door& door);
