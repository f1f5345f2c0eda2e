#include "tmux_session.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool waitUntil(const auto& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int sessionCounter = 0;

}  // namespace

bool TmuxSession::available() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& directory, const std::vector<std::string>& environment,
                         int width, int height)
    : dir(directory),
      socket("zandroft-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCounter)) {
    std::string env;
    for (const std::string& assignment : environment) env += quote(assignment) + " ";
    // The shell records the modes and the exit status, then keeps the pane (and the door's last
    // screen) in view without printing anything.
    std::string door = "echo $$ > .pid; exec env " + env + quote(ZANDROFT_BINARY);
    // Earlier output of the shell fills the pane, as on a sysop's terminal.
    std::string script = "cd " + quote(dir) + " && seq 1 60 && stty -g > .modes-before; sh -c " + quote(door) +
                         "; echo $? > .status; stty -g > .modes-after; sleep 600";
    run("tmux -L " + socket + " -f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
        std::to_string(height) + " -s door " + quote("sh -c " + quote(script)));
    waitUntil([&] { return !readFile(dir + "/.pid").empty(); });
}

TmuxSession::~TmuxSession() { run("tmux -L " + socket + " kill-server 2>/dev/null"); }

void TmuxSession::type(const std::string& text) {
    run("tmux -L " + socket + " send-keys -t door -l " + quote(text));
}

void TmuxSession::press(const std::string& key) {
    run("tmux -L " + socket + " send-keys -t door " + key);
}

std::string TmuxSession::capture() const {
    return run("tmux -L " + socket + " capture-pane -p -t door");
}

bool TmuxSession::waitFor(const std::string& text) const {
    // capture-pane drops the blanks at the end of a row, so a prompt's trailing blank never shows.
    std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
    return waitUntil([&] { return capture().find(shown) != std::string::npos; });
}

int TmuxSession::waitForExit() const {
    std::string status;
    if (!waitUntil([&] { return !(status = readFile(dir + "/.status")).empty() && !readFile(dir + "/.modes-after").empty(); })) return -1;
    return std::stoi(status);
}

std::string TmuxSession::modesBefore() const { return readFile(dir + "/.modes-before"); }
std::string TmuxSession::modesAfter() const { return readFile(dir + "/.modes-after"); }

int TmuxSession::pid() const {
    std::string text = readFile(dir + "/.pid");
    return text.empty() ? -1 : std::stoi(text);
}

void TmuxSession::signal(int signo) const {
    if (pid() > 0) kill(pid(), signo);
}
