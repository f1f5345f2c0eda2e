#pragma once
#include <memory>

#include "comm/port_device.h"
#include "records/serial_kit.h"

// True when a ZANDROFT_COMn setting puts the caller on the door's own standard input and output;
// the local console then runs headless.
bool callerOnStdio();
bool callerOnStdio(const KitEnvironment& env);

// The serial kit on Linux: a tty device (serial port, USB adapter, pty) or standard I/O.
std::unique_ptr<SerialKit> makeLinuxSerialKit();
// The same kit on another environment: tests give it their own variables, /sys directory and
// the descriptors that a "stdio" line stands for.
std::unique_ptr<SerialKit> makeLinuxSerialKit(KitEnvironment env);
