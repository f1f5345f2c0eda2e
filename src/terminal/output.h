#pragma once
// terminal/: the routines' view of the two screens: output and colour, input, paging, the timed
// wait, and the caller's line (the kit calls that raise CarrierLost, the interrupt check). It
// reaches the platform only through Host and makes no system call; it knows no menu or session.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Door;

void setGreen(Door& door);
void setCyan(Door& door);
void setYellow(Door& door);
void setWhite(Door& door);

// Caller side first (remote sessions only), then the local console.
void putText(Door& door, std::string_view outText);
void putLine(Door& door, std::string_view outText);
void endLine(Door& door);
void clearScreen(Door& door);
void eraseChars(Door& door, std::int16_t eraseCount);

// The local screen only, at the cursor: the notices of the ways out and the port set-up, and the
// local half of an echo. Nothing where no screen is shown: a headless session keeps no model.
void localText(Door& door, std::string_view text);
void localLine(Door& door, std::string_view text);
// A notice for the sysop: an empty line, the text and an empty line, on the local screen only.
void localNotice(Door& door, std::string_view text);
