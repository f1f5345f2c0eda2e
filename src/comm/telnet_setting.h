#pragma once
#include "comm/port_device.h"

// ZANDROFT_TELNET=yes (letter case aside): the caller's line carries raw telnet and nothing
// between the door and the caller speaks it. The hosts that speak it themselves escape 255
// already, so it is off unless asked, and any other value is off.
bool telnetAsked(const KitEnvironment& env);
