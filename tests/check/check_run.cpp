/*
 * Starts the checker as a child process, collects what it writes to standard output and standard
 * error, and picks findings and fields out of the report text. Both run functions share one
 * spawning routine and differ only in whether standard output goes to a pipe or a pty. The parsing
 * functions work on the text alone, by fixed indents, so a change of the report's layout has to be
 * matched here.
 */
#include "check/check_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace {

// Takes at most one buffer per call, so it is called again after each poll. An interrupted read
// leaves the stream open for another try; end of file or another error closes it.
void readInto(int fd, std::string& text, bool& open) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        open = false;
    }
}

}  // namespace

namespace {

CheckRun spawnCheck(const std::vector<std::string>& args, const std::vector<std::string>& environment, bool terminal) {
    int outPipe[2];
    int errPipe[2];
    if (terminal) {
        // openpty() fills in the reading side first and the writing side second, like pipe(), so
        // the code below treats both alike.
        if (::openpty(&outPipe[0], &outPipe[1], nullptr, nullptr, nullptr) != 0) return {};
    } else if (::pipe(outPipe) != 0) {
        return {};
    }
    if (::pipe(errPipe) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> argv{ZANDROFT_CHECK_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envCopy = environment;
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    // The parent must now give up its write ends too, or reading would never meet the end of the
    // stream.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    CheckRun run;
    bool outOpen = rc == 0;
    bool errOpen = rc == 0;
    while (outOpen || errOpen) {
        // poll() skips a negative descriptor, so a stream that has ended no longer wakes the loop.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, 10000) <= 0) break;
        if (fds[0].revents != 0) readInto(outPipe[0], run.out, outOpen);  // a pty ends in EIO
        if (fds[1].revents != 0) readInto(errPipe[0], run.err, errOpen);
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    if (rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

}  // namespace

CheckRun runCheck(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    return spawnCheck(args, environment, false);
}

CheckRun runCheckOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    return spawnCheck(args, environment, true);
}

std::vector<Finding> findingsIn(const std::string& report) {
    std::vector<Finding> findings;
    std::istringstream lines(report);
    std::string line;
    bool inFinding = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("  PROBLEM  ") || line.starts_with("  NOTE     ")) {
            // For "  NOTE     text" the blank after the kind is at index 6, giving a kind of 4
            // characters; both leads are 11 long.
            findings.push_back({line.substr(2, line.find(' ', 2) - 2), line.substr(11)});
            inFinding = true;
        } else if (inFinding && line.starts_with("           ") && line.size() > 11 && line[11] != ' ') {
            findings.back().text += " " + line.substr(11);
        } else {
            // A blank line or a deeper indent ends the finding, so text after it is not joined.
            inFinding = false;
        }
    }
    return findings;
}

namespace {

constexpr std::size_t fieldIndent = 18;  // "  " and the label, padded

// The line's field value when it is the first line of the field of that label.
bool startsField(const std::string& line, const std::string& label) {
    const std::string lead = "  " + label;
    if (!line.starts_with(lead) || line.size() <= lead.size() || line[lead.size()] != ' ') return false;
    // A short label has its value at index 18, a label of 16 or more characters one blank after
    // it. Asked for "Log", the line "  Log file ..." is refused: its next word starts at index 6.
    return line.find_first_not_of(' ', lead.size()) == std::max(fieldIndent, lead.size() + 1);
}

}  // namespace

std::string fieldIn(const std::string& report, const std::string& label) {
    std::istringstream lines(report);
    std::string line;
    std::string value;
    bool inField = false;
    while (std::getline(lines, line)) {
        if (!inField) {
            if (!startsField(line, label)) continue;
            value = line.substr(line.find_first_not_of(' ', 2 + label.size()));
            inField = true;
        } else if (line.size() > fieldIndent && line.find_first_not_of(' ') == fieldIndent) {
            value += " " + line.substr(fieldIndent);
        } else {
            break;
        }
    }
    return value;
}

bool hasField(const std::string& report, const std::string& label) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line))
        if (startsField(line, label)) return true;
    return false;
}
