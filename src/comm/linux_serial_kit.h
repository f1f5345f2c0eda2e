#pragma once
// comm/: the serial kit on Linux, a SerialKit over a tty device or standard I/O, built on the
// host's lines and signals. It only records a carrier loss; what that means to the session is
// decided above, and comm/ knows nothing of the terminal routines or the session.

#include <memory>

#include "comm/port_device.h"
#include "records/serial_kit.h"

// The setting that puts the caller on the door's own standard input and output, as the sysop
// wrote it ("ZANDROFT_LINE=stdio", or without ZANDROFT_LINE "ZANDROFT_COM1=stdio"), else empty;
// the local console then runs headless.
std::string stdioCallerSetting();
std::string stdioCallerSetting(const KitEnvironment& env);
bool callerOnStdio(const KitEnvironment& env);

// The serial kit on Linux: a tty device (serial port, USB adapter, pty) or standard I/O.
std::unique_ptr<SerialKit> makeLinuxSerialKit();
// The same kit on another environment: tests give it their own variables, /sys directory and
// the descriptors that a "stdio" line stands for.
std::unique_ptr<SerialKit> makeLinuxSerialKit(KitEnvironment env);
