#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

class Environment;

// Where the kit looks for its lines. The defaults are the process's own; tests hand in theirs.
struct KitEnvironment {
    // The ZANDROFT_COMn settings; none set when null.
    std::shared_ptr<const Environment> settings;
    // Where the kernel shows each 8250 port's base address (ttySn/port).
    std::string sysClassTty = "/sys/class/tty";
    // The descriptors that a "stdio" line stands for.
    int stdinFd = STDIN_FILENO;
    int stdoutFd = STDOUT_FILENO;
};

// The given settings, which must outlive what is made, with /sys and the process's own standard
// input and output.
KitEnvironment kitEnvironment(const Environment& settings);
// The same with the process's own environment.
KitEnvironment processEnvironment();

// The line that stands for a port number of comOpen.
struct PortDevice {
    std::string name;  // for messages: "COM2", or "the port at base address 2A8h"
    std::string path;  // the device to open; empty for a stdio line
    bool stdio = false;
};

// The setting that names COMn's device: ZANDROFT_COMn.
std::string comVariable(int com);

// 1-4 are COM1-COM4 (ZANDROFT_COMn, else /dev/ttyS0-3); 3F8h, 2F8h, 3E8h and 2E8h are the same
// four; any other positive number is a base address looked up in /sys. Throws PortOpenFailed
// when no device stands for the port.
PortDevice portDevice(std::int16_t port, const KitEnvironment& env);

// "ZANDROFT_COM2=stdio" for the first ZANDROFT_COMn setting that is the word stdio, else empty.
std::string stdioComSetting(const KitEnvironment& env);
