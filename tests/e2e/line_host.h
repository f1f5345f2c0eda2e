#pragma once
// A fake host for each way a host hands the door its caller, on the loopback: the setting or
// drop file that names the line, what the door inherits, the host's ends of the line once the
// door is on it, and the ways the host can hang up.
#include <termios.h>

#include <string>
#include <vector>

#include "door_process.h"
#include "node_fixture.h"

enum class LineWay {
    inheritedTcp,  // a loopback TCP socket left open at a descriptor the setting names
    connectTcp,    // the host listens on a loopback port and the door connects to it
    connectUnix,   // the same on a Unix socket in the node directory
    rawTelnet,     // an inherited TCP socket that carries raw telnet: the door speaks it
    door32Socket,  // an inherited TCP socket that DOOR32.SYS line 2 names, with no setting
    ptyStdio,      // a cooked pty on standard input and output, the door's controlling terminal;
                   // the host keeps its master open
    pipeStdio,     // a pipe each way on standard input and output
};

inline constexpr LineWay everyLineWay[] = {LineWay::inheritedTcp, LineWay::connectTcp,   LineWay::connectUnix,
                                           LineWay::rawTelnet,    LineWay::door32Socket, LineWay::ptyStdio,
                                           LineWay::pipeStdio};

std::string wayName(LineWay way);

// The line's flags and modes as the door's side of the line has them, seen from the host.
struct LineState {
    std::vector<int> flags;  // file status flags of each descriptor the door was handed
    bool haveModes = false;
    termios modes{};
    bool operator==(const LineState& other) const;
};
std::string describe(const LineState& state);

class LineHost {
public:
    LineHost(LineWay way, const std::string& nodePath);
    ~LineHost();
    LineHost(const LineHost&) = delete;
    LineHost& operator=(const LineHost&) = delete;

    // ZANDROFT_LINE, and ZANDROFT_TELNET where the door speaks telnet.
    std::vector<std::string> environment() const;
    // The door's settings on the node: the drive, the log (door.log) and environment().
    std::vector<std::string> doorEnvironment() const;
    // The caller's drop file: a DOOR.SYS that says local, with the page length given, where a
    // setting names the line; else the DOOR32.SYS that names it, whose page is always 23.
    void writeDropFile(const NodeFixture& node, const std::string& pageLength) const;
    bool pageFixed() const { return way == LineWay::door32Socket; }
    // The line as the session-start log line names it.
    std::string lineInWords() const;
    // What the door has on standard input and output.
    DoorStdio doorStdio() const;
    // Once the door runs: its connection accepted where it connects back. False when none came.
    bool reach();
    // The host's end the caller reads from and the one it writes to (the same on a socket).
    int readFd() const { return hostRead_; }
    int writeFd() const { return hostWrite_; }
    // The Enter key as this way's caller sends it.
    std::string enter() const;

    // The descriptors the door was handed, as the host still holds them.
    LineState doorSide() const;
    // Whether the door's side is one the host can look at after the exit (a descriptor it made).
    bool handsDescriptors() const;

    // The hang-ups. Each returns false where this way has no such thing.
    void close();         // the host's end goes: end of file, or EIO on a pty
    bool reset();         // a TCP reset: SO_LINGER 0, then the close
    bool halfClose();     // the host sends no more but still reads
    bool breakWrites();   // what the door writes fails, and its input stays open

    const LineWay way;

private:
    void closeHostEnds();
    std::string nodePath_;
    std::string socketPath_;
    int listener_ = -1;
    int port_ = 0;
    int hostRead_ = -1;
    int hostWrite_ = -1;
    std::vector<int> doorFds_;  // the door's side as handed to it, kept by the host
};
