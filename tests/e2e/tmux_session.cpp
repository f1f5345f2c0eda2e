#include "tmux_session.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fakes/shell.h"

namespace {

int sessionCounter = 0;

// The pane's title once the door has ended and tmux has shown all it wrote.
const std::string doneTitle = "zandroft-done";

}  // namespace

bool TmuxSession::available() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& directory, const std::vector<std::string>& environment,
                         int width, int height, const std::string& shellText)
    : dir(directory),
      socket("zandroft-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCounter)) {
    start(environment, {ZANDROFT_BINARY}, width, height, shellText);
}

TmuxSession::TmuxSession(const std::string& directory, const std::vector<std::string>& environment,
                         const std::vector<std::string>& command)
    : dir(directory),
      socket("zandroft-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCounter)) {
    start(environment, command, 80, 25, {});
}

void TmuxSession::start(const std::vector<std::string>& environment, const std::vector<std::string>& command,
                        int width, int height, const std::string& shellText) {
    // A fixture may run several sessions in one directory: no file of an earlier run may answer.
    for (const char* name : {"/.pid", "/.status", "/.modes-before", "/.modes-after"}) unlink((dir + name).c_str());
    std::string env;
    for (const std::string& assignment : environment) env += shellQuote(assignment) + " ";
    std::string program;
    for (const std::string& word : command) program += " " + shellQuote(word);
    // The shell records the modes and the exit status, then keeps the pane (and the door's last
    // screen) in view without printing anything. Before the status it sets the pane's title, which
    // shows nothing: tmux takes it in only after every byte the door wrote before it.
    std::string door = "echo $$ > .pid; exec env " + env + program;
    // Earlier output of the shell fills the pane, as on a sysop's terminal.
    std::string script = "cd " + shellQuote(dir) + " && seq 1 60 && stty -g > .modes-before; sh -c " + shellQuote(door) +
                         "; s=$?; stty -g > .modes-after; " +
                         (shellText.empty() ? std::string() : "echo " + shellQuote(shellText) + "; ") + "printf '\\033]2;" + doneTitle +
                         "\\007'; echo $s > .status; sleep 600";
    runCommand("tmux -L " + socket + " -f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
        std::to_string(height) + " -s door " + shellQuote("sh -c " + shellQuote(script)));
    waitUntil([&] { return !readWholeFile(dir + "/.pid").empty(); });
}

TmuxSession::~TmuxSession() { runCommand("tmux -L " + socket + " kill-server 2>/dev/null"); }

void TmuxSession::type(const std::string& text) {
    runCommand("tmux -L " + socket + " send-keys -t door -l " + shellQuote(text));
}

void TmuxSession::press(const std::string& key) {
    runCommand("tmux -L " + socket + " send-keys -t door " + key);
}

std::string TmuxSession::capture() const {
    return runCommand("tmux -L " + socket + " capture-pane -p -t door");
}

std::string TmuxSession::captureWithAttributes() const {
    return runCommand("tmux -L " + socket + " capture-pane -p -e -t door");
}

bool TmuxSession::waitFor(const std::string& text) const {
    // capture-pane drops the blanks at the end of a row, so a prompt's trailing blank never shows.
    std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
    return waitUntil([&] { return capture().find(shown) != std::string::npos; });
}

int TmuxSession::waitForExit() const {
    std::string status;
    // The status is written last, once the modes after the run are complete.
    if (!waitUntil([&] { return !(status = readWholeFile(dir + "/.status")).empty(); })) return -1;
    // The shell wrote the door's last bytes to the pty before the status, but tmux may not have read
    // them yet: a capture now could miss the end of the screen or find the cursor short of it.
    const std::string title = "tmux -L " + socket + " display-message -p -t door '#{pane_title}'";
    if (!waitUntil([&] { return runCommand(title) == doneTitle + "\n"; })) return -1;
    return std::stoi(status);
}

std::string TmuxSession::modesBefore() const { return readWholeFile(dir + "/.modes-before"); }
std::string TmuxSession::modesAfter() const { return readWholeFile(dir + "/.modes-after"); }

int TmuxSession::cursorRow() const {
    const std::string row = runCommand("tmux -L " + socket + " display-message -p -t door '#{cursor_y}'");
    return row.empty() ? -1 : std::stoi(row) + 1;
}

int TmuxSession::pid() const {
    std::string text = readWholeFile(dir + "/.pid");
    return text.empty() ? -1 : std::stoi(text);
}

void TmuxSession::signal(int signo) const {
    if (pid() > 0) kill(pid(), signo);
}
