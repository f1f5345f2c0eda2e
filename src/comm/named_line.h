#pragma once
#include <optional>
#include <string>

#include "comm/port_device.h"

// The caller's line as the sysop names it in ZANDROFT_LINE, for hosts that hand a door its
// caller some other way than a port number: it stands whatever the drop file's port says.
struct NamedLine {
    // door32Handle: the descriptor that DOOR32.SYS line 2 names, known only once it is read.
    enum class Kind { stdio, descriptor, door32Handle, tcp, unixSocket, device };
    Kind kind = Kind::device;
    std::string text;     // the setting as given, for messages
    int fd = -1;          // descriptor
    std::string address;  // tcp: the host; unixSocket and device: the path
    std::string service;  // tcp: the port
};

// Nothing when ZANDROFT_LINE is unset or empty. Throws PortOpenFailed, naming the setting, when
// its text names no line.
std::optional<NamedLine> namedLine(const KitEnvironment& env);

// "ZANDROFT_LINE=tcp:127.0.0.1:2323", as messages name the line.
std::string namedLineInWords(const NamedLine& line);
