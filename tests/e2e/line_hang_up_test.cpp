// Every way a host hands the door its caller, and every way that line can end: the host's end
// closed, a reset, a half-close, writes that fail, SIGHUP alone (a host that keeps the line open
// and sends no end of file) and SIGTERM. Wherever the door is, at a paging prompt, held in a
// long search by a caller who stopped reading, or in a long search whose lines the host still
// takes (its writes go on succeeding), it must end with status 0 within a second, say in the log
// how it went, and leave the host's descriptors as it found them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialogue.h"
#include "door_process.h"
#include "fakes/shell.h"
#include "line_host.h"
#include "node_fixture.h"

namespace {

enum class HangUp { close, reset, halfClose, writeError, sighup, sigterm };
enum class Where { pagingPrompt, longSearch, searchBeingRead };

struct HangUpCase {
    LineWay way;
    HangUp by;
    Where at;
};

std::string caseName(const HangUpCase& c) {
    static const char* const kinds[] = {"Close", "Reset", "HalfClose", "WriteError", "Sighup", "Sigterm"};
    static const char* const places[] = {"AtPagingPrompt", "InLongSearch", "InSearchBeingRead"};
    return wayName(c.way) + kinds[static_cast<int>(c.by)] + places[static_cast<int>(c.at)];
}
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << caseName(c); }

bool isTcp(LineWay way) {
    return way == LineWay::inheritedTcp || way == LineWay::connectTcp || way == LineWay::rawTelnet ||
           way == LineWay::door32Socket;
}

// The hang-ups each way has. A pty has no half of it to close; only a TCP line is reset (and
// its writes then fail with its reads). A write fails alone on a pipe without a reader: a socket
// whose host shuts only its reading side is, while the door's sends fill it, no different from
// a caller who stopped reading, and nothing tells the door of it. A host that goes on reading
// through the hang-up keeps its reading end: it half-closes or sends a signal.
bool applies(LineWay way, HangUp by, Where at) {
    if (at == Where::searchBeingRead && by != HangUp::halfClose && by != HangUp::sighup && by != HangUp::sigterm)
        return false;
    switch (by) {
        case HangUp::reset: return isTcp(way);
        case HangUp::halfClose: return way != LineWay::ptyStdio;
        case HangUp::writeError: return way == LineWay::pipeStdio;
        default: return true;
    }
}

std::vector<HangUpCase> allCases() {
    std::vector<HangUpCase> cases;
    for (LineWay way : everyLineWay)
        for (HangUp by : {HangUp::close, HangUp::reset, HangUp::halfClose, HangUp::writeError, HangUp::sighup,
                          HangUp::sigterm})
            for (Where at : {Where::pagingPrompt, Where::longSearch, Where::searchBeingRead})
                if (applies(way, by, at)) cases.push_back({way, by, at});
    return cases;
}

// The way out as the log words it. The master of a controlling terminal closes with the kernel's
// SIGHUP to the door, sent before the close returns.
std::string wayOut(const HangUpCase& c) {
    if (c.way == LineWay::ptyStdio && c.by == HangUp::close) return "way out: carrier lost (hang-up signal)\n";
    switch (c.by) {
        case HangUp::sighup: return "way out: carrier lost (hang-up signal)\n";
        case HangUp::sigterm: return "way out: signal SIGTERM\n";
        default: return "way out: carrier lost\n";
    }
}

std::string boardList(int boards) {
    std::string list = "BOARD LIST\r\n---\r\n";
    char line[64];
    for (int i = 1; i <= boards; ++i) {
        std::snprintf(line, sizeof line, "212-555-%04d  Board %06d  NY\r\n", i % 10000, i);
        list += line;
    }
    return list;
}

// The host's reading of the door's lines at a modest pace, on a thread of its own, so that a long
// search is still under way seconds later while every write the door makes goes through.
class SteadyReader {
public:
    explicit SteadyReader(int fd) : thread_([this, fd] { run(fd); }) {}
    ~SteadyReader() { stop(); }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void run(int fd) {
        char buffer[4096];
        while (!stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10) == 1 && read(fd, buffer, sizeof buffer) <= 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class LineHangUp : public ::testing::TestWithParam<HangUpCase> {};

INSTANTIATE_TEST_SUITE_P(EveryWay, LineHangUp, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<HangUpCase>& param) { return caseName(param.param); });

TEST_P(LineHangUp, EndsTheSessionAtOnceAndGivesTheLineBack) {
    const HangUpCase c = GetParam();
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                     "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=30"}));
    // A page of 23 for the paging prompt; none for the search, which then runs on as far as the
    // line takes it (where the page is fixed, the caller asks for nonstop).
    const bool paging = c.at == Where::pagingPrompt;
    node.write("boards.txt", boardList(paging ? 100 : 200000));

    LineHost host(c.way, node.path);
    host.writeDropFile(node, paging ? "23" : "0");
    const LineState found = host.doorSide();
    DoorProcess door(node.path, host.doorEnvironment(), host.doorStdio());
    ASSERT_TRUE(host.reach()) << "the door is on its line";
    CallerEnd caller(host.readFd(), host.writeFd());
    const std::string enter = host.enter();
    std::vector<Turn> turns = {{"", " Your choice: "},
                               listMenuAnswer("1" + enter, "[M]  - Zandroft MAIN MENU"),
                               {"k", "Key Word to search for: "}};
    if (paging) {
        turns.push_back({"board" + enter, "[N]onstop: "});
    } else if (host.pageFixed()) {
        turns.push_back({"board" + enter, "[N]onstop: "});
        turns.push_back({"n", "Board 000100"});
    } else {
        turns.push_back({"board" + enter, "Board 000100"});
    }
    // After these this caller reads no more; a steady reader may.
    ASSERT_TRUE(plays(caller, turns));
    std::optional<SteadyReader> reader;
    if (c.at == Where::searchBeingRead) reader.emplace(host.readFd());
    // The line fills, and the door waits in a write; or the host reads on for a while.
    if (!paging) std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto start = std::chrono::steady_clock::now();
    switch (c.by) {
        case HangUp::close: host.close(); break;
        case HangUp::reset: ASSERT_TRUE(host.reset()); break;
        case HangUp::halfClose: ASSERT_TRUE(host.halfClose()); break;
        case HangUp::writeError: ASSERT_TRUE(host.breakWrites()); break;
        case HangUp::sighup: door.signal(SIGHUP); break;
        case HangUp::sigterm: door.signal(SIGTERM); break;
    }
    EXPECT_EQ(door.waitForExit(5), 0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.0) << "the door ended " << took << " s after the hang-up";
    RecordProperty("exit_after_hang_up_ms", static_cast<int>(took * 1000));
    if (reader) reader->stop();

    const std::string log = readWholeFile(node.path + "/door.log");
    EXPECT_NE(log.find(wayOut(c)), std::string::npos) << log;
    EXPECT_NE(log.find(", cut short\n"), std::string::npos) << "the search was still under way: " << log;
    if (host.handsDescriptors()) {
        LineState after = host.doorSide();
        // A pty whose master went has no modes left to read: its flags are all there is to see.
        if (c.way == LineWay::ptyStdio && c.by == HangUp::close) {
            EXPECT_FALSE(after.haveModes);
            after.haveModes = true;
            after.modes = found.modes;
        }
        EXPECT_EQ(after, found) << "found " << describe(found) << "; after the exit " << describe(after);
    }
}

}  // namespace
