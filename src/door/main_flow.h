#pragma once
// door/: the main flow, the top floor: it puts the floors below in their order. It builds no
// real host part; main.cpp builds those and hands it a Door.

struct Door;

// The whole run: start-up, the loop of menus, and every way out. Returns the exit status.
int runDoor(Door& door);
