#pragma once
// Runs the real binary in a private tmux server, as a sysop's 80 x 25 terminal would show it.
#include <string>
#include <vector>

struct TmuxSession {
    // Starts the door in `directory` with extra environment assignments ("NAME=value"); once it
    // has ended, the shell prints `shellText` on its own line, as the sysop's next command would.
    TmuxSession(const std::string& directory, const std::vector<std::string>& environment,
                int width = 80, int height = 25, const std::string& shellText = {});
    // Runs `command` (a program and its arguments) in the door's place, as a caller's client.
    TmuxSession(const std::string& directory, const std::vector<std::string>& environment,
                const std::vector<std::string>& command);
    ~TmuxSession();

    static bool available();
    // Types text literally; `key` names a tmux key such as "Enter", "F1" or "PageDown".
    void type(const std::string& text);
    void press(const std::string& key);
    // The visible screen, one line per row, trailing blanks removed.
    std::string capture() const;
    // The same with the attributes of each cell as escape sequences (tmux capture-pane -e).
    std::string captureWithAttributes() const;
    // Waits (up to ten seconds) until the screen holds `text`; returns whether it did.
    bool waitFor(const std::string& text) const;
    // Waits for the program to end and for the pane to show all it wrote; its exit status, or -1
    // when it did not end in time.
    int waitForExit() const;
    // Terminal modes before and after the run, as `stty -g` prints them.
    std::string modesBefore() const;
    std::string modesAfter() const;
    // Where the pane's cursor stands, rows counted from 1: where the shell's prompt comes next.
    int cursorRow() const;
    int pid() const;  // the door's process id, once it runs
    void signal(int signo) const;

    std::string dir;
    std::string socket;

private:
    void start(const std::vector<std::string>& environment, const std::vector<std::string>& command, int width,
               int height, const std::string& shellText);
};
