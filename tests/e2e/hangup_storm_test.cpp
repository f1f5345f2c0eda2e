// A storm of hang-ups: a hundred sessions of the real binary, half with the caller on a pty and
// half on a socket pair (the host's stdio), each played by a caller who wanders through the menus
// and searches and hangs up at a random moment after the door's first byte, some while reading
// everything, some after they stopped reading. Every door must exit with status 0 within a second
// of the hang-up (three when the caller had asked to leave, for the two-second closing pause) and
// leave no process behind.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "door_process.h"
#include "node_fixture.h"

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int sessionsPerLine = 50;

// Side by side, but no more than the processors this test may run on (its affinity, not the
// machine's count), so that a loaded runner does not starve a door of the processor.
int sessionsAtOnce() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int cpus = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 2;
    return std::clamp(cpus, 2, 8);
}

std::string boardList(int boards) {
    std::string list = "BOARD LIST\r\n---\r\n";
    char line[96];
    for (int i = 1; i <= boards; ++i) {
        std::snprintf(line, sizeof line, "%03d-555-%04d  Board %05d  Modem City  NY\r\n", 200 + i % 700, i % 10000, i);
        list += line;
    }
    return list;
}

// What one caller does and what came of it.
struct Session {
    bool pty = false;
    unsigned seed = 0;
    double hangUpAfter = 0;  // seconds after the door's first byte
    bool stopsReading = false;
    bool firstByte = false;  // whether the door sent anything before the hang-up
    bool askedToLeave = false;
    int status = -2;
    double exitAfterHangUp = -1;
    bool processLeft = false;
    std::string place;  // the last prompt the caller saw
};

// A caller on one end of the line, answering every prompt as it comes.
class StormCaller {
public:
    StormCaller(int fd, Session& session) : fd_(fd), session_(session), random_(session.seed) {}

    // Waits (up to `seconds`) for the door's first byte, so that the start-up of a process on a
    // loaded machine does not count as time in the session; returns when it came.
    std::optional<Steady::time_point> waitForFirstByte(double seconds) {
        const Steady::time_point deadline =
            Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
        while (Steady::now() < deadline) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Steady::now());
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max(left, milliseconds(1)).count())) <= 0) continue;
            const Steady::time_point came = Steady::now();  // before the answer, which may pause
            if (!readSome()) return std::nullopt;
            return came;
        }
        return std::nullopt;
    }

    // Reads and answers until the deadline; afterwards the caller only waits, reading nothing.
    void playUntil(Steady::time_point hangUp) {
        bool reading = true;
        while (Steady::now() < hangUp) {
            const auto left = std::chrono::duration_cast<milliseconds>(hangUp - Steady::now());
            if (!reading) {
                std::this_thread::sleep_for(std::max(left, milliseconds(0)));
                break;
            }
            pollfd p{fd_, POLLIN, 0};
            const auto wait = std::clamp(left, milliseconds(0), milliseconds(20));
            if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) continue;
            if (!readSome()) break;  // the door has gone already
            if (session_.stopsReading && seen_.find("Board 00100") != std::string::npos) reading = false;
        }
    }

private:
    // Reads what is there and answers it; false once the door has gone.
    bool readSome() {
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen_.append(buffer, static_cast<std::size_t>(n));
        answer();
        return true;
    }

    void send(const std::string& bytes) {
        [[maybe_unused]] const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    }

    bool chance(int percent) { return std::uniform_int_distribution<int>(1, 100)(random_) <= percent; }

    // The first prompt after what was answered already; the door waits at each one.
    void answer() {
        struct Prompt {
            const char* marker;
            const char* place;
        };
        static const Prompt prompts[] = {
            {"Return to Test Board", "list menu"},    {"MAIN MENU", "mode menu"},
            {"search for: ", "prompt"},               {"[N]onstop: ", "paging prompt"},
            {"[SPACE BAR] for menu", "end of search"},
        };
        for (;;) {
            std::size_t first = std::string::npos;
            const Prompt* found = nullptr;
            for (const Prompt& prompt : prompts) {
                const std::size_t at = seen_.find(prompt.marker, handled_);
                if (at != std::string::npos && at < first) {
                    first = at;
                    found = &prompt;
                }
            }
            if (found == nullptr) return;
            const std::string marker = found->marker;
            // A menu's question ends with "Your choice: "; answer only once it is all there.
            const bool menu = marker == "Return to Test Board" || marker == "MAIN MENU";
            const std::size_t end = menu ? seen_.find(" Your choice: ", first) : first + marker.size();
            if (end == std::string::npos) return;
            handled_ = end + 1;
            session_.place = found->place;
            respond(marker);
        }
    }

    void respond(const std::string& marker) {
        if (marker == "Return to Test Board") {
            // The list menu drops what was typed before it asked: give it a moment.
            std::this_thread::sleep_for(milliseconds(100));
            if (chance(15)) {
                session_.askedToLeave = true;
                send("0\r");
            } else {
                send("1\r");
            }
        } else if (marker == "MAIN MENU") {
            send(chance(10) ? "m" : chance(60) ? "k" : "a");
        } else if (marker == "search for: ") {
            send(seen_.rfind("AREA CODE") > seen_.rfind("Key Word") && seen_.rfind("AREA CODE") != std::string::npos
                     ? "212\r"
                     : "board\r");
        } else if (marker == "[N]onstop: ") {
            send(chance(50) ? "c" : chance(50) ? "n" : "s");
        } else {
            send(" ");
        }
    }

    int fd_;
    Session& session_;
    std::mt19937 random_;
    std::string seen_;
    std::size_t handled_ = 0;
};

// One session from start to exit: the door on its line, the caller, the hang-up, the wait.
void runSession(Session& session, const NodeFixture& node) {
    int callerFd = -1;
    int doorStdio = -1;
    std::vector<std::string> environment = {"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4"};
    if (session.pty) {
        callerFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char slave[64];
        // ptsname_r: the sessions start side by side, and ptsname's one buffer would hand a
        // door another session's line.
        if (callerFd < 0 || ::grantpt(callerFd) != 0 || ::unlockpt(callerFd) != 0 ||
            ::ptsname_r(callerFd, slave, sizeof slave) != 0)
            return;
        environment.push_back(std::string("ZANDROFT_COM1=") + slave);
    } else {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        callerFd = pair[0];
        doorStdio = pair[1];
        environment.push_back("ZANDROFT_COM1=stdio");
    }
    DoorProcess door(node.path, environment, doorStdio);
    if (doorStdio >= 0) ::close(doorStdio);

    StormCaller caller(callerFd, session);
    // The hang-up clock starts at the first byte: a hang-up "at the start" comes once the door runs.
    if (const std::optional<Steady::time_point> first = caller.waitForFirstByte(30)) {
        session.firstByte = true;
        caller.playUntil(*first + std::chrono::duration_cast<Steady::duration>(
                                      std::chrono::duration<double>(session.hangUpAfter)));
    }
    const Steady::time_point hungUp = Steady::now();
    ::close(callerFd);
    session.status = door.waitForExit(10);
    session.exitAfterHangUp = std::chrono::duration<double>(Steady::now() - hungUp).count();
    // The door led a process group of its own: nothing of it may be left.
    session.processLeft = ::kill(-door.pid, 0) == 0 || errno != ESRCH;
}

TEST(HangUpStorm, EverySessionEndsInOrderAtOnceWhereverTheCallerHangsUp) {
    NodeFixture node;
    node.write("ZANDROFT.CFG", crlf({"BBSNAME=Test Board", "CTSCHECK=YES", "LISTPATH=C:\\", "LISTNAME=Boards",
                                     "LISTFILE=BOARDS.TXT", "HEADERLINES=1", "STARTMARK=---", "AREACOLUMN=1",
                                     "STATECOLUMN=40"}));
    node.write("DOOR.SYS", crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "", "",
                                 "30", "1", "", "3600", "60", "GR", "23"}));
    node.write("boards.txt", boardList(30000));

    const unsigned firstSeed = std::random_device{}();
    std::mt19937 random(firstSeed);
    std::vector<Session> sessions(2 * sessionsPerLine);
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        Session& s = sessions[i];
        s.pty = i % 2 == 0;
        s.seed = static_cast<unsigned>(random());
        s.hangUpAfter = std::uniform_real_distribution<double>(0.0, 2.5)(random);
        s.stopsReading = std::uniform_int_distribution<int>(0, 3)(random) == 0;
    }

    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < sessionsAtOnce(); ++w) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < sessions.size(); i = next++) runSession(sessions[i], node);
        });
    }
    for (std::thread& worker : workers) worker.join();

    double slowest = 0;
    for (const Session& s : sessions) {
        const std::string where = std::string(s.pty ? "pty" : "socket") + " session (seed " + std::to_string(s.seed) +
                                  ") hung up " + std::to_string(s.hangUpAfter) + " s after the first byte, at the " +
                                  (s.place.empty() ? "start" : s.place) + (s.stopsReading ? ", not reading" : "") +
                                  (s.askedToLeave ? ", after asking to leave" : "");
        EXPECT_TRUE(s.firstByte) << where << ": the door sent nothing";
        EXPECT_EQ(s.status, 0) << where;
        const double allowed = s.askedToLeave ? 3.0 : 1.0;
        EXPECT_LT(s.exitAfterHangUp, allowed) << where << ": ended " << s.exitAfterHangUp << " s after the hang-up";
        EXPECT_FALSE(s.processLeft) << where;
        if (!s.askedToLeave) slowest = std::max(slowest, s.exitAfterHangUp);
    }
    RecordProperty("slowest_exit_after_hang_up_ms", static_cast<int>(slowest * 1000));
    std::printf("hang-up storm (first seed %u): the slowest door outside the closing pause ended %.3f s after its hang-up\n",
                firstSeed, slowest);
}

}  // namespace
