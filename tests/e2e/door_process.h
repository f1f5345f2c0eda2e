#pragma once
// The real binary as a child process with the caller on a descriptor of the test's choosing.
#include <sys/types.h>

#include <string>
#include <vector>

// Standard input and output on descriptors of their own, as a host with a pipe each way has them.
struct DoorStdio {
    int in = -1;
    int out = -1;
    // A terminal there becomes the door's controlling terminal, as a host's pty is: its hang-up
    // then comes with the kernel's SIGHUP.
    bool controlling = false;
};

struct DoorProcess {
    // Runs the door in `directory` with standard input and output on `stdio` (or /dev/null when
    // -1), standard error on `stderrFd` (or /dev/null) and extra environment assignments. The
    // signals in `pendingAtExec` are handed over blocked and already pending, as a host thread that
    // had them masked would. `arguments` follow the program's name.
    DoorProcess(const std::string& directory, const std::vector<std::string>& environment, int stdio = -1,
                int stderrFd = -1, const std::vector<int>& pendingAtExec = {},
                const std::vector<std::string>& arguments = {});
    DoorProcess(const std::string& directory, const std::vector<std::string>& environment, DoorStdio stdio,
                int stderrFd = -1, const std::vector<int>& pendingAtExec = {},
                const std::vector<std::string>& arguments = {});
    ~DoorProcess();
    // Waits up to `seconds` for the exit; the exit status, or -1 (killed then) when it did not end.
    int waitForExit(double seconds = 10);
    // User plus system CPU time used so far, in clock ticks.
    long cpuTicks() const;
    void signal(int signo) const;
    pid_t pid = -1;
    bool exited = false;
};

// What a caller on the other end of a line reads: everything is kept in `received`.
struct CallerEnd {
    explicit CallerEnd(int descriptor) : fd(descriptor), sendFd(descriptor) {}
    // A line of two descriptors: the door's output is read from one, keys go to the other.
    CallerEnd(int readFd, int writeFd) : fd(readFd), sendFd(writeFd) {}
    // Reads until `received` holds `text` (up to `seconds`); returns whether it did.
    bool waitFor(const std::string& text, double seconds = 10);
    // Reads whatever arrives within `seconds`.
    void drain(double seconds);
    void send(const std::string& bytes) const;
    int fd;
    int sendFd;
    std::string received;
    bool hungUp = false;
};

// Makes control bytes visible in failure messages.
std::string visible(const std::string& bytes);
