/*
 * Checks how a port number becomes a line: portDevice takes 1 to 4 or a base address such as 3F8h
 * and gives a name with either a device path or standard input and output, and callerOnStdio
 * answers from the variables alone. Each port case joins a map of variables and a temporary
 * directory of port files into one KitEnvironment, so the result does not hang on the serial ports
 * of the machine. That environment is given only the directory's path, so the FakeSysTty must live
 * until portDevice has returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "caller_line.h"
#include "comm/port_device.h"
#include "records/door_error.h"

namespace fs = std::filesystem;

namespace {

// A /sys/class/tty of our own: each ttySn with the base address its port file shows.
class FakeSysTty {
public:
    FakeSysTty() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/zandroft-sys-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~FakeSysTty() { fs::remove_all(dir_); }
    void port(const std::string& tty, const std::string& shows) const {
        fs::create_directories(dir_ / tty);
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // portDevice looks at it.
        std::ofstream(dir_ / tty / "port") << shows;
    }
    std::string path() const { return dir_.string(); }

private:
    fs::path dir_;
};

KitEnvironment environment(std::map<std::string, std::string> vars, const FakeSysTty& sys) {
    KitEnvironment env = testEnvironment(std::move(vars));
    env.sysClassTty = sys.path();
    return env;
}

TEST(PortDevice, ChoosesTheLineForEachPort) {
    FakeSysTty sys;
    sys.port("ttyS0", "0x3F8\n");
    sys.port("ttyS5", "0x2A8\n");
    sys.port("ttyS12", "0x2A8\n");  // a later twin: the lower number wins, not the name's order
    sys.port("ttyS7", "0x0\n");
    sys.port("ttyUSB0", "0x2B0\n");  // only ttyS devices have base addresses
    struct Case {
        std::int16_t port;
        std::map<std::string, std::string> vars;
        std::string name, path;
        bool stdio;
    };
    // COM4 gives ttyS3 though no such port file exists: the four usual ports need no lookup. 2A8h
    // does need it: ttyS12 comes before ttyS5 as text, but 5 is below 12, so ttyS5 is expected. An
    // empty variable counts as unset, and a variable for another port changes nothing.
    const Case cases[] = {
        {1, {}, "COM1", "/dev/ttyS0", false},
        {4, {}, "COM4", "/dev/ttyS3", false},
        {2, {{"ZANDROFT_COM2", "/dev/ttyUSB0"}}, "COM2", "/dev/ttyUSB0", false},
        {2, {{"ZANDROFT_COM2", ""}}, "COM2", "/dev/ttyS1", false},
        {3, {{"ZANDROFT_COM3", "stdio"}}, "COM3", "", true},
        {3, {{"ZANDROFT_COM3", "STDIO"}}, "COM3", "", true},
        {3, {{"ZANDROFT_COM1", "stdio"}}, "COM3", "/dev/ttyS2", false},
        {0x3F8, {}, "COM1", "/dev/ttyS0", false},
        {0x2F8, {{"ZANDROFT_COM2", "/dev/pts/7"}}, "COM2", "/dev/pts/7", false},
        {0x3E8, {{"ZANDROFT_COM3", "stdio"}}, "COM3", "", true},
        {0x2E8, {}, "COM4", "/dev/ttyS3", false},
        {0x2A8, {}, "the port at base address 2A8h", "/dev/ttyS5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("port " + std::to_string(c.port));
        PortDevice device = portDevice(c.port, environment(c.vars, sys));
        EXPECT_EQ(device.name, c.name);
        EXPECT_EQ(device.path, c.path);
        EXPECT_EQ(device.stdio, c.stdio);
    }
}

TEST(PortDevice, RefusesPortsThatNameNoLine) {
    FakeSysTty sys;
    sys.port("ttyS7", "0x0\n");
    sys.port("ttyUSB0", "0x2B0\n");
    struct Case {
        std::int16_t port;
        std::string mentions;
    };
    // 5 is one past COM4, so it is treated as an address and named in hex. 0 must be refused even
    // though ttyS7 shows 0x0, and -1 is named in decimal.
    for (const Case& c : {Case{0x2B0, "2B0h"}, Case{5, "5h"}, Case{0, "0"}, Case{-1, "-1"}}) {
        SCOPED_TRACE("port " + std::to_string(c.port));
        try {
            portDevice(c.port, environment({}, sys));
            ADD_FAILURE() << "a line was found";
        } catch (const PortOpenFailed& failure) {
            EXPECT_NE(failure.message.find(c.mentions), std::string::npos) << failure.message;
        }
    }
}

TEST(PortDevice, TheCallerIsOnStdioWhenAnyComSaysSo) {
    struct Case {
        std::map<std::string, std::string> vars;
        bool stdio;
    };
    const Case cases[] = {
        {{}, false},
        {{{"ZANDROFT_COM4", "stdio"}}, true},
        {{{"ZANDROFT_COM1", "/dev/ttyS0"}, {"ZANDROFT_COM2", "Stdio"}}, true},
        {{{"ZANDROFT_COM5", "stdio"}}, false},
        {{{"ZANDROFT_COM1", "stdio0"}}, false},
    };
    // The whole value must be stdio in either case, so stdio0 does not count, nor does a variable
    // beyond COM4.
    for (const Case& c : cases) EXPECT_EQ(callerOnStdio(testEnvironment(c.vars)), c.stdio);
}

}  // namespace
