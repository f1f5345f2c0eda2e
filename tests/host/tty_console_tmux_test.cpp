// The real terminal layer on a real terminal: a small probe program that draws a console model,
// run in a private tmux server and read back from its pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/shell.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The probe in a tmux pane of the given size. The shell around it records the terminal modes
// before and after, and prints the exit status where its prompt would go. Last it sets the pane's
// title, which shows nothing: tmux takes it in only after every byte written before it, so once
// the title is there the screen is complete.
class ProbePane {
public:
    // An empty locale starts the probe with none set, as some hosts start doors.
    ProbePane(int width, int height, const std::string& term, const std::string& locale = "C.UTF-8") {
        char pattern[] = "/tmp/zandroft-tty-XXXXXX";
        dir_ = mkdtemp(pattern);
        socket_ = "zandroft-host-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        const std::string localeSetting =
            locale.empty() ? "-u LANG -u LC_ALL -u LC_CTYPE" : "LANG=" + locale + " LC_ALL=" + locale;
        const std::string probe = "echo $$ > pid; exec env " + localeSetting + " TERM=" + term +
                                  " " + shellQuote(TTY_PROBE_BINARY);
        // The shell's earlier output fills the pane, as a sysop's terminal would be.
        const std::string script = "cd " + shellQuote(dir_) + " && seq 1 60 && stty -g > before; sh -c " +
                                   shellQuote(probe) + "; printf exit=$?; stty -g > after; printf '\\033]2;" + doneTitle +
                                   "\\007'; sleep 600";
        tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
             " -s probe " + shellQuote("sh -c " + shellQuote(script)));
    }
    ~ProbePane() {
        tmux("kill-server");
        runCommand("rm -rf " + shellQuote(dir_));
    }

    std::string tmux(const std::string& arguments) const {
        return runCommand("tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
    }
    std::vector<std::string> screen() const { return lines(tmux("capture-pane -p -t probe")); }
    std::vector<std::string> colouredScreen() const { return lines(tmux("capture-pane -p -e -t probe")); }
    std::string row(int r) const {
        const std::vector<std::string> all = screen();
        return r <= static_cast<int>(all.size()) ? all[r - 1] : std::string();
    }
    bool shows(const std::string& text) const {
        return waitUntil([&] { return tmux("capture-pane -p -t probe").find(text) != std::string::npos; });
    }
    void keys(const std::string& names) const { tmux("send-keys -t probe " + names); }
    bool alternateScreen() const { return tmux("display-message -p -t probe '#{alternate_on}'") == "1\n"; }
    // The shell's line with the probe's exit status, once the pane shows everything written.
    std::string exitLine() const {
        waitUntil([&] { return tmux("display-message -p -t probe '#{pane_title}'") == doneTitle + "\n"; });
        for (const std::string& line : screen()) {
            if (line.rfind("exit=", 0) == 0) return line;
        }
        return {};
    }
    std::string modesBefore() const { return readWholeFile(dir_ + "/before"); }
    std::string modesAfter() const { return readWholeFile(dir_ + "/after"); }
    // Processor time the probe has used, in clock ticks.
    long cpuTicks() const {
        const std::string pid = readWholeFile(dir_ + "/pid");
        const std::string stat = readWholeFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
        if (stat.empty()) return -1;
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string skip;
        for (int i = 3; i < 14; ++i) fields >> skip;
        long user = 0;
        long system = 0;
        fields >> user >> system;
        return user + system;
    }
    std::string dump() const { return tmux("capture-pane -p -t probe"); }

private:
    std::string dir_;
    std::string socket_;
    static inline int count_ = 0;
    static inline const std::string doneTitle = "zandroft-probe-done";
};

class TtyConsoleInTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(TtyConsoleInTmux, DrawsTheModelOnTheMainScreenAndLeavesItInView) {
    struct Case {
        int height;
        const char* term;
        const char* yellow;  // how the pane shows bright yellow on black
        int promptRow;       // where the shell goes on once the probe ended
    };
    // 8 colours: bold stands for bright. A pane of just 25 rows scrolls one row for the prompt.
    for (const Case& c : {Case{25, "screen", "\x1b[1m\x1b[33m\x1b[40mYellow title", 25},
                          Case{30, "screen-256color", "\x1b[93m\x1b[40mYellow title", 26}}) {
        SCOPED_TRACE(c.term);
        ProbePane pane(80, c.height, c.term);
        ASSERT_TRUE(pane.shows("ready")) << pane.dump();
        EXPECT_FALSE(pane.alternateScreen());
        EXPECT_EQ(pane.row(1), "Yellow title");
        EXPECT_EQ(pane.row(2), "Glyphs: \u263A\u2665\u2502\u2500\u2588\u00DF\u2302\u00E9");
        EXPECT_EQ(pane.row(3), std::string(70, '-') + "|col71-80|");
        for (int r = 6; r <= 23; ++r) EXPECT_EQ(pane.row(r), "") << "earlier output is gone from row " << r;
        EXPECT_EQ(pane.row(24), "STATUS ONE");
        EXPECT_EQ(pane.row(25), "STATUS TWO");
        const std::vector<std::string> coloured = pane.colouredScreen();
        ASSERT_GE(coloured.size(), 25u);
        EXPECT_EQ(coloured[0].rfind(c.yellow, 0), 0u) << coloured[0];
        EXPECT_EQ(coloured[23].rfind("\x1b[30m\x1b[47mSTATUS ONE", 0), 0u) << "black on light grey";

        pane.keys("q");
        EXPECT_EQ(pane.exitLine(), "exit=0");
        const int shift = c.promptRow == 25 ? 1 : 0;
        EXPECT_EQ(pane.row(24 - shift), "STATUS ONE") << pane.dump();
        EXPECT_EQ(pane.row(25 - shift), "STATUS TWO");
        EXPECT_EQ(pane.row(c.promptRow), "exit=0");
        EXPECT_EQ(pane.row(5 - shift), "bye") << "the last state of the model is drawn";
        EXPECT_EQ(pane.modesAfter(), pane.modesBefore());
    }
}

TEST_F(TtyConsoleInTmux, GlyphsAreDrawnAlsoWithoutALocale) {
    ProbePane pane(80, 25, "screen", "");
    ASSERT_TRUE(pane.shows("ready")) << pane.dump();
    EXPECT_EQ(pane.row(2), "Glyphs: \u263A\u2665\u2502\u2500\u2588\u00DF\u2302\u00E9");
    pane.keys("q");
    EXPECT_EQ(pane.exitLine(), "exit=0");
}

TEST_F(TtyConsoleInTmux, KeysArriveAsThePcKeyboardGivesThem) {
    ProbePane pane(80, 25, "screen");
    ASSERT_TRUE(pane.shows("ready")) << pane.dump();
    pane.keys("F1 F10 Up PageUp PageDown Home End IC DC Enter BSpace a é");
    ASSERT_TRUE(pane.shows("key 82")) << pane.dump();
    const std::vector<std::string> expected = {"key 00 3B", "key 00 44", "key 00 48", "key 00 49",
                                               "key 00 51", "key 00 47", "key 00 4F", "key 00 52",
                                               "key 00 53", "key 0D",    "key 08",    "key 61",
                                               "key 82"};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pane.row(5 + static_cast<int>(i)), expected[i]);
    pane.keys("q");
    EXPECT_EQ(pane.exitLine(), "exit=0");
}

TEST_F(TtyConsoleInTmux, ABellInTheModelRingsTheTerminal) {
    ProbePane pane(80, 25, "screen");
    ASSERT_TRUE(pane.shows("ready")) << pane.dump();
    const std::string bellFlag = "display-message -p -t probe '#{window_bell_flag}'";
    EXPECT_EQ(pane.tmux(bellFlag), "0\n");
    pane.keys("b");
    ASSERT_TRUE(pane.shows("key 62")) << pane.dump();
    EXPECT_TRUE(waitUntil([&] { return pane.tmux(bellFlag) == "1\n"; }));
    pane.keys("q");
    EXPECT_EQ(pane.exitLine(), "exit=0");
}

TEST_F(TtyConsoleInTmux, ASmallTerminalShowsWhatFitsAndAResizeRedraws) {
    ProbePane pane(60, 20, "screen");
    ASSERT_TRUE(pane.shows("ready")) << pane.dump();
    EXPECT_EQ(pane.row(3), std::string(60, '-'));
    EXPECT_EQ(pane.screen().size(), 20u);
    pane.tmux("resize-window -t probe -x 80 -y 25");
    ASSERT_TRUE(pane.shows("STATUS TWO")) << pane.dump();
    EXPECT_EQ(pane.row(3), std::string(70, '-') + "|col71-80|");
    EXPECT_EQ(pane.row(24), "STATUS ONE");
    pane.keys("q");
    EXPECT_EQ(pane.exitLine(), "exit=0");
}

TEST_F(TtyConsoleInTmux, AnUncaughtExceptionStillGivesTheTerminalBack) {
    ProbePane pane(80, 30, "screen");
    ASSERT_TRUE(pane.shows("ready")) << pane.dump();
    pane.keys("x");
    EXPECT_EQ(pane.exitLine(), "exit=" + std::to_string(128 + SIGABRT));
    EXPECT_EQ(pane.modesAfter(), pane.modesBefore());
    EXPECT_EQ(pane.row(25), "STATUS TWO") << pane.dump();
    EXPECT_NE(pane.row(26).find("terminate called"), std::string::npos) << "the message below the screen";
}

TEST_F(TtyConsoleInTmux, WaitingForAKeyUsesNoProcessor) {
    ProbePane pane(80, 25, "screen");
    ASSERT_TRUE(pane.shows("ready")) << pane.dump();
    const long before = pane.cpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A spinning wait burns about 100 ticks a second.
    EXPECT_LE(pane.cpuTicks() - before, 5);
    pane.keys("q");
    EXPECT_EQ(pane.exitLine(), "exit=0");
}

}  // namespace
