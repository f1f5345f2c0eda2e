#pragma once

struct Door;

// A log named by ZANDROFT_LOG that could not be opened is told to the sysop once, on the local
// screen only, where it stays in view: below the welcome lines, or before the closing lines of a
// session that ends sooner. So is a log that stopped taking lines (a full disk), at the next
// step of the menus or the way out. The session goes on without a log.
void showLogFailure(Door& door);
