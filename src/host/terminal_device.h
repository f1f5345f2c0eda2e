#pragma once
#include <sys/types.h>

// Whether a character device number belongs to a terminal driver (a pty, a serial port, a
// console), told from the drivers the system lists, so that the device need not be opened to
// ask it: an open of a serial port raises DTR.
bool isTerminalDevice(dev_t device);
