/*
 * Starts the door or a peer program as a child on one end of a CallerSink and times it from the
 * other. For the door it plays the caller by script: it waits for a question, sends the answer,
 * and runs the clock from the key word to the end-of-search message. A peer is timed from its
 * launch to the end of its output. After each spawn the bench must drop its own copy of the
 * child's end, or the stream would not end with the child.
 */
#include "door_search.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// An empty string still gives a bare CR LF, so the blank DOOR.SYS lines keep those after them in
// their places.
std::string crlf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) (text += line) += "\r\n";
    return text;
}

// A child with the sink as its standard input and output and stderr into `errFd` (or /dev/null).
pid_t spawn(const std::vector<std::string>& argv, int sinkFd, int errFd, const std::string& dir,
            const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        // A session of its own keeps Ctrl-C at the bench's terminal from reaching the child.
        setsid();
        // dup2's copies do not inherit close-on-exec, so they outlive the exec while the sink and
        // pipe descriptors themselves close.
        dup2(sinkFd, STDIN_FILENO);
        dup2(sinkFd, STDOUT_FILENO);
        const int err = errFd >= 0 ? errFd : ::open("/dev/null", O_WRONLY);
        dup2(err, STDERR_FILENO);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
        // putenv keeps the pointer it is given, hence the strdup; the copy lasts until exec
        // replaces the process.
        for (const std::string& assignment : environment) putenv(strdup(assignment.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Polls every 5 ms, since waitpid has no time limit of its own. Past the limit the child is killed
// and then reaped before the throw, so no zombie stays behind. The result is waitpid's raw status,
// not an exit code.
int waitForExit(pid_t pid, double seconds) {
    const auto start = Steady::now();
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (since(start) > seconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            throw std::runtime_error("a child did not end in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// End of file comes once no write end of the pipe is open, so the bench must have closed its own
// beforehand.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The "total" row of strace -c -U calls,name.
std::uint64_t tracedCalls(const std::string& traceFile) {
    std::ifstream in(traceFile);
    std::uint64_t calls = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string count, name;
        // The heading row fails the name test; with no file or no total row the answer stays 0.
        if (fields >> count >> name && name == "total") calls = std::strtoull(count.c_str(), nullptr, 10);
    }
    return calls;
}

}  // namespace

// `dir` must exist already. The GR or NG line is all that differs between a colour node and a
// plain one.
std::string makeNode(const std::string& dir, bool colour) {
    writeFile(dir + "/ZANDROFT.CFG", crlf({"BBSNAME=Bench Board", "LISTPATH=C:\\", "LISTNAME=Bench boards",
                                           "LISTFILE=BENCH.LST", "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1",
                                           "STATECOLUMN=67"}));
    writeFile(dir + "/DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "BENCH CALLER", "TOWN",
                                       "", "", "", "30", "1", "", "3600", "600", colour ? "GR" : "NG", "0"}));
    return dir;
}

DoorFigures runDoorSearch(const std::string& binary, const std::string& node, const std::string& listDir,
                          SinkKind kind, const std::string& word, const std::string& traceFile) {
    CallerSink caller(kind);
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> argv;
    // The door's path follows as strace's last argument, so `pid` is strace's and the wait below
    // also covers the writing of its table.
    if (!traceFile.empty()) argv = {"strace", "-f", "-c", "-U", "calls,name", "-o", traceFile};
    argv.push_back(binary);
    const pid_t pid = spawn(argv, caller.childEnd(), errPipe[1], node,
                            {"ZANDROFT_DRIVE_C=" + listDir, "WCPORTID=1", "WCIRQID=4", "ZANDROFT_COM1=stdio",
                             "ZANDROFT_LINE_COUNTS=1"});
    ::close(errPipe[1]);
    caller.closeChildEnd();

    DoorFigures figures;
    try {
        caller.readUntil(" Your choice: ");
        // The list menu discards what came before its question; give it a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        caller.send("1\r");
        // The same words as the first question: readUntil drops its text up to and including the
        // marker, so this waits for a new one.
        caller.readUntil(" Your choice: ");
        caller.send("k");
        caller.readUntil("search for: ");
        const auto start = Steady::now();
        caller.send(word + "\r");
        figures.received = caller.readUntil("[SPACE BAR] for menu", 600);
        figures.seconds = since(start);
    } catch (...) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ::close(errPipe[0]);
        throw;
    }
    // Hanging up ends the session at once, without the closing pause.
    caller.hangUp();
    waitForExit(pid, 30);
    const std::string err = readAll(errPipe[0]);
    ::close(errPipe[0]);
    unsigned long long sent = 0, writes = 0;
    // From "caller line: 2097152 bytes sent in 40 writes" the scan fills both numbers and returns
    // 2; anything less is an error that shows the door's stderr.
    const std::size_t at = err.find("caller line: ");
    if (at == std::string::npos ||
        std::sscanf(err.c_str() + at, "caller line: %llu bytes sent in %llu writes", &sent, &writes) != 2)
        throw std::runtime_error("the door gave no line counts: " + err);
    figures.sent = sent;
    figures.writeCalls = writes;
    if (!traceFile.empty()) figures.systemCalls = tracedCalls(traceFile);
    return figures;
}

double runPeer(const std::vector<std::string>& argv, SinkKind kind, std::uint64_t& received) {
    CallerSink caller(kind);
    // The clock covers fork and exec, and stops at the end of output, before waitForExit's 5 ms
    // naps could add to it.
    const auto start = Steady::now();
    const pid_t pid = spawn(argv, caller.childEnd(), -1, {}, {"LC_ALL=C"});
    caller.closeChildEnd();
    received = caller.readToEnd();
    const double seconds = since(start);
    waitForExit(pid, 30);
    return seconds;
}
