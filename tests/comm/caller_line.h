#pragma once
// The caller's end of a line that the kit serves, for each kind of line a Linux host hands a door.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "comm/linux_serial_kit.h"

enum class LineKind {
    ptyDevice,    // ZANDROFT_COM1 names a pty slave; the kit opens it
    ptyStdio,     // the pty slave is the door's standard input and output
    socketStdio,  // a socket pair on standard input and output
    pipeStdio,    // a pipe pair on standard input and output
};

std::string kindName(LineKind kind);
// How test output names a parameter of this kind.
void PrintTo(LineKind kind, std::ostream* os);

// An environment of only these variables, a /sys without ports and the given stdio descriptors.
KitEnvironment testEnvironment(std::map<std::string, std::string> variables, int stdinFd = -1, int stdoutFd = -1);

struct CallerLine {
    // More settings for the kit may be given, beside the one that names the line.
    explicit CallerLine(LineKind kind, std::map<std::string, std::string> settings = {});
    ~CallerLine();
    CallerLine(const CallerLine&) = delete;
    CallerLine& operator=(const CallerLine&) = delete;

    // comOpen on port 1 with the given line settings.
    void open(std::int16_t flowControl = 0, std::int16_t dataBits = 8, std::int16_t parity = 0,
              std::int16_t stopBits = 0, std::int32_t speed = 0, std::int16_t fossil = 0);
    // What the caller types.
    void type(const std::string& bytes) const;
    // What the caller has received within the time, up to `count` bytes.
    std::string received(std::size_t count, int timeoutMs = 2000) const;
    // True when nothing reaches the caller within the time.
    bool silent(int timeoutMs) const;
    // The kit's received bytes until the line stays quiet for a while.
    std::string drainKit() const;
    // The caller's side goes away.
    void hangUp();
    // The descriptors a stdio line hands the kit, -1 on a device.
    int kitIn() const { return kitIn_; }
    int kitOut() const { return kitOut_; }

    LineKind kind;
    std::unique_ptr<SerialKit> kit;
    std::int16_t irq = 0;
    int toKit = -1;    // the caller writes here
    int fromKit = -1;  // and reads here
    int slave = -1;    // the pty slave, held by the test (ptys only)
    std::string slavePath;

private:
    void closePeer();
    int kitIn_ = -1;   // the stdio descriptors the kit is handed
    int kitOut_ = -1;
};
