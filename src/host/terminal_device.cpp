#include "host/terminal_device.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

bool isTerminalDevice(dev_t device) {
    // Each line: driver name, device path, major number, minors ("64" or "0-1048575"), type.
    std::ifstream drivers("/proc/tty/drivers");
    std::string line;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::string name, path, minors;
        unsigned long majorNumber = 0;
        if (!(fields >> name >> path >> majorNumber >> minors) || majorNumber != major(device)) continue;
        const std::size_t dash = minors.find('-');
        try {
            const unsigned long first = std::stoul(minors.substr(0, dash));
            const unsigned long last = dash == std::string::npos ? first : std::stoul(minors.substr(dash + 1));
            if (minor(device) >= first && minor(device) <= last) return true;
        } catch (const std::exception&) {
            // A line of another form names no range.
        }
    }
    return false;
}
