/*
 * Forks the door binary onto descriptors chosen by the test, and gives the test the other end of
 * the line to read and write. The parent keeps the pid, through which it signals the child,
 * measures its CPU time and reaps it. On the caller's side, incoming bytes pile up in one buffer
 * that waits search from its start, so text that came earlier still counts.
 */
#include "door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

DoorProcess::DoorProcess(const std::string& directory, const std::vector<std::string>& environment, int stdio,
                         int stderrFd, const std::vector<int>& pendingAtExec,
                         const std::vector<std::string>& arguments)
    : DoorProcess(directory, environment, DoorStdio{stdio, stdio}, stderrFd, pendingAtExec, arguments) {}

DoorProcess::DoorProcess(const std::string& directory, const std::vector<std::string>& environment, DoorStdio stdio,
                         int stderrFd, const std::vector<int>& pendingAtExec,
                         const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>("zandroft")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // It also makes the child's pid its process group id, and TIOCSCTTY below needs a session
        // leader.
        setsid();  // a session of its own, as a host's child on a pty would have
        const int in = stdio.in >= 0 ? stdio.in : open("/dev/null", O_RDWR);
        const int out = stdio.out >= 0 ? stdio.out : open("/dev/null", O_RDWR);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        if (stdio.controlling) ioctl(STDIN_FILENO, TIOCSCTTY, 0);
        int err = stderrFd >= 0 ? stderrFd : open("/dev/null", O_WRONLY);
        dup2(err, STDERR_FILENO);
        if (chdir(directory.c_str()) != 0) _exit(127);
        // putenv keeps the pointer itself, so each assignment needs a copy that lives until execv.
        for (const std::string& assignment : environment) putenv(strdup(assignment.c_str()));
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signo : pendingAtExec) sigaddset(&blocked, signo);
        // Blocking comes before kill: an unblocked SIGHUP would end the child here. The mask and
        // the pending signals both survive execv.
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        for (int signo : pendingAtExec) kill(getpid(), signo);
        execv(ZANDROFT_BINARY, argv.data());
        _exit(127);
    }
}

DoorProcess::~DoorProcess() {
    // Once reaped, the pid may belong to another process, so `exited` guards the kill.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Polls every 10 ms. Death by signal gives 128 plus its number, so SIGKILL (9) gives 137. After -1
// the child runs on until the destructor.
int DoorProcess::waitForExit(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

long DoorProcess::cpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name in parentheses may itself hold spaces or ')', so fields are counted from
    // the last one; the state after it is field 3.
    std::size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

void DoorProcess::signal(int signo) const { kill(pid, signo); }

bool CallerEnd::waitFor(const std::string& text, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (received.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || hungUp) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            hungUp = true;
            return received.find(text) != std::string::npos;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The NUL is built separately because a literal starting with one would convert to an empty
// string, found at once. A hang-up ends the wait early.
void CallerEnd::drain(double seconds) { waitFor(std::string(1, '\0') + "never-sent", seconds); }

void CallerEnd::send(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(sendFd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        // If 4 of 10 bytes are taken, the next write offers the remaining 6.
        done += static_cast<std::size_t>(n);
    }
}

std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 27) out += "<ESC>";
        else if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>\n";
        else if (c < 32 || c >= 127) {
            // The longest code, "<255>", needs 6 bytes with its terminator.
            char code[8];
            std::snprintf(code, sizeof code, "<%d>", c);
            out += code;
        } else out += static_cast<char>(c);
    }
    return out;
}
