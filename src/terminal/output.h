#pragma once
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

// The local screen only, at the cursor: the notices of the ways out and the port set-up.
void localText(Door& door, std::string_view text);
void localLine(Door& door, std::string_view text);
// A notice for the sysop: an empty line, the text and an empty line, on the local screen only.
void localNotice(Door& door, std::string_view text);
