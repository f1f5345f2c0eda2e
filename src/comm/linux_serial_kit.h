#pragma once
#include <memory>

#include "comm/serial_kit.h"

// True when a ZANDROFT_COMn setting puts the caller on the door's own standard input and output;
// the local console then runs headless.
bool callerOnStdio();

// The serial kit on Linux: a tty device (serial port, USB adapter, pty) or standard I/O.
std::unique_ptr<SerialKit> makeLinuxSerialKit();
