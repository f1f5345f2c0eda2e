// Files that are not plain files, and input that never ends, on the real binary: nothing may tie
// up a node. The caller is on a socket pair (the host's stdio).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "door_process.h"
#include "fakes/shell.h"
#include "node_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const std::string configFile = crlf({"BBSNAME=Test Board", "LISTPATH=C:\\", "LISTNAME=Boards", "LISTFILE=BOARDS.TXT",
                                 "HEADERLINES=0", "STARTMARK=---", "AREACOLUMN=1", "STATECOLUMN=26"});
const std::string doorSys = crlf({"COM1:", "2400", "8", "1", "0", "Y", "N", "Y", "Y", "ANNE TESTER", "TOWN", "", "",
                                  "", "30", "1", "", "3600", "60", "NG", "0"});

enum class Place { config, dropFile, list };

const char* fileIn(Place place) {
    switch (place) {
        case Place::config: return "ZANDROFT.CFG";
        case Place::dropFile: return "DOOR.SYS";
        case Place::list: break;
    }
    return "boards.txt";
}

void PrintTo(Place place, std::ostream* os) { *os << fileIn(place); }

std::string placeName(const ::testing::TestParamInfo<Place>& info) {
    static const char* const names[] = {"Config", "DropFile", "List"};
    return names[static_cast<int>(info.param)];
}

class SpecialFiles : public ::testing::Test {
protected:
    SpecialFiles() {
        ::signal(SIGPIPE, SIG_IGN);  // a pump into a FIFO whose reader has gone gets EPIPE instead
        node.write("ZANDROFT.CFG", configFile);
        node.write("DOOR.SYS", doorSys);
        node.write("boards.txt", crlf({"---", "212-555-0001  Apple Core    NY"}));
    }
    ~SpecialFiles() override {
        if (caller) close(caller->fd);
    }
    std::string path(const char* name) const { return node.path + "/" + name; }
    void makeFifo(const char* name) {
        node.remove(name);
        ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
    }
    void start(const std::vector<std::string>& moreSettings = {}) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        std::vector<std::string> settings{"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4",
                                          "ZANDROFT_COM1=stdio"};
        settings.insert(settings.end(), moreSettings.begin(), moreSettings.end());
        door = std::make_unique<DoorProcess>(node.path, settings, pair[1]);
        close(pair[1]);
        caller = std::make_unique<CallerEnd>(pair[0]);
    }
    // From the greeting to the key-word search for `word`, up to the blank lines under the prompt
    // (or, given, other text that follows the answer).
    void searchFor(const std::string& word, const std::string& after = "\r\n\r\n\r\n") {
        ASSERT_TRUE(caller->waitFor(" Your choice: ")) << visible(caller->received);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the menu flushes what came early
        caller->send("1\r");
        ASSERT_TRUE(caller->waitFor("[M]  - Zandroft MAIN MENU")) << visible(caller->received);
        caller->send("k");
        ASSERT_TRUE(caller->waitFor("Key Word to search for: ")) << visible(caller->received);
        caller->received.clear();
        caller->send(word + "\r");
        ASSERT_TRUE(caller->waitFor(word + after)) << visible(caller->received);
    }
    void leaveFromTheListMenu() {
        ASSERT_TRUE(caller->waitFor("Return to Test Board\r\n\r\n Your choice: ")) << visible(caller->received);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        caller->send("0\r");
    }
    // A key-word search of a list that fails: after the echo and `blanks`, the two lines of a list
    // that failed to open, then the list menu, from which the caller leaves.
    void searchAFailingList(const std::string& blanks) {
        const std::string failed = "apple" + blanks + " Unable to find the list you selected.\r\n"
                                   " Please leave a note for the SYSOP.\r\n\r\n\f";
        searchFor("apple", blanks + " Unable");
        ASSERT_TRUE(caller->waitFor(failed)) << visible(caller->received);
        EXPECT_EQ(caller->received.substr(0, failed.size()), failed) << visible(caller->received);
        caller->received.erase(0, failed.size());
        leaveFromTheListMenu();
        EXPECT_EQ(door->waitForExit(), 0);
    }

    NodeFixture node;
    std::unique_ptr<DoorProcess> door;
    std::unique_ptr<CallerEnd> caller;
};

class FifoIn : public SpecialFiles, public ::testing::WithParamInterface<Place> {};

INSTANTIATE_TEST_SUITE_P(E2e, FifoIn, ::testing::Values(Place::config, Place::dropFile, Place::list), placeName);

// A FIFO that no program writes to reads as an empty file, at once.
TEST_P(FifoIn, WithNoWriterReadsAsAnEmptyFile) {
    makeFifo(fileIn(GetParam()));
    start();
    switch (GetParam()) {
        case Place::config:
            // No lists and no board name: only the way back is offered.
            ASSERT_TRUE(caller->waitFor("            [ 0] - Return to \r\n\r\n Your choice: "))
                << visible(caller->received);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            caller->send("0\r");
            break;
        case Place::dropFile:
            // Every field empty: no name to greet, and the port line is no local one.
            ASSERT_TRUE(caller->waitFor(" Welcome, , to Zandroft")) << visible(caller->received);
            leaveFromTheListMenu();
            break;
        case Place::list:
            searchFor("apple");
            ASSERT_TRUE(caller->waitFor("  No matches found - [SPACE BAR] for menu")) << visible(caller->received);
            EXPECT_EQ(caller->received, "apple\r\n\r\n\r\n\r\n  No matches found - [SPACE BAR] for menu")
                << visible(caller->received);
            caller->send(" ");
            ASSERT_TRUE(caller->waitFor("[M]  - Zandroft MAIN MENU")) << visible(caller->received);
            caller->send("m");
            leaveFromTheListMenu();
            break;
    }
    EXPECT_EQ(door->waitForExit(), 0);
}

// A writer that holds the FIFO open and sends nothing: SIGTERM still ends the door in order.
TEST_P(FifoIn, WithASilentWriterEndsAtSigterm) {
    makeFifo(fileIn(GetParam()));
    const int writer = ::open(path(fileIn(GetParam())).c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    start();
    if (GetParam() == Place::list) {
        searchFor("apple");
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the door waits in its start-up
    }
    const auto start = Clock::now();
    door->signal(SIGTERM);
    EXPECT_EQ(door->waitForExit(5), 0);
    const double took = secondsSince(start);
    EXPECT_LT(took, 3.0) << "the door ended " << took << " s after SIGTERM";
    std::printf("[ measured ] SIGTERM with a silent FIFO as %s: exit after %.3f s\n", fileIn(GetParam()), took);
    ::close(writer);
}

TEST_F(SpecialFiles, DevZeroAsAListIsAListThatFailsToOpen) {
    node.remove("boards.txt");
    ASSERT_EQ(::symlink("/dev/zero", path("boards.txt").c_str()), 0);
    start();
    searchAFailingList("\r\n\r\n");
}

// A list that opens but fails under the reader is told to the caller as one that failed to open,
// and the session goes on at the list menu.
TEST_F(SpecialFiles, AListThatFailsWhileItIsReadIsAListThatFailsToOpen) {
    node.remove("boards.txt");
    // The door's own memory from address 0: a regular file by stat whose first read fails.
    ASSERT_EQ(::symlink("/proc/self/mem", path("boards.txt").c_str()), 0);
    start({"ZANDROFT_LOG=" + path("door.log")});
    // The blank line after the (empty) header has gone before the first line is read.
    searchAFailingList("\r\n\r\n\r\n");
    const std::string log = readWholeFile(path("door.log"));
    EXPECT_NE(log.find("failed while it was read: error 57 (device input/output error): " + path("boards.txt") +
                       ": Input/output error"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("way out: the caller left"), std::string::npos) << log;
}

// A device in place of a file: on a serial port an open raises DTR and the close may drop it under
// the caller of another node, so the door must refuse it without ever opening it. A pty stands
// in for the port; inotify sees every open of it.
enum class DevicePlace { config, dropFile, log };

class DeviceIn : public SpecialFiles, public ::testing::WithParamInterface<DevicePlace> {};

std::string devicePlaceName(const ::testing::TestParamInfo<DevicePlace>& info) {
    static const char* const names[] = {"Config", "DropFile", "Log"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(E2e, DeviceIn, ::testing::Values(DevicePlace::config, DevicePlace::dropFile, DevicePlace::log),
                         devicePlaceName);

TEST_P(DeviceIn, IsRefusedWithoutBeingOpened) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string port = ptsname(master);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, port.c_str(), IN_OPEN), 0);
    const char* name = GetParam() == DevicePlace::config ? "ZANDROFT.CFG" : "DOOR.SYS";
    if (GetParam() != DevicePlace::log) {
        node.remove(name);
        ASSERT_EQ(::symlink(port.c_str(), path(name).c_str()), 0);
    }
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    door = std::make_unique<DoorProcess>(
        node.path, std::vector<std::string>{"ZANDROFT_DRIVE_C=" + node.path, "WCPORTID=1", "WCIRQID=4",
                                            "ZANDROFT_COM1=stdio", "ZANDROFT_LOG=" + (GetParam() == DevicePlace::log ? port : path("door.log"))},
        pair[1]);
    close(pair[1]);
    caller = std::make_unique<CallerEnd>(pair[0]);
    if (GetParam() == DevicePlace::log) {
        leaveFromTheListMenu();
    }
    EXPECT_EQ(door->waitForExit(), 0);
    if (GetParam() != DevicePlace::log) {
        const std::string log = readWholeFile(path("door.log"));
        // The configuration is named by its absolute path; the drop file is always the node's own.
        const std::string named = GetParam() == DevicePlace::config ? path(name) : std::string(name);
        EXPECT_NE(log.find("way out: error 75 (path or file access error): " + named + ": a device, not a file"),
                  std::string::npos)
            << log;
    }
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the door opened " << port;
    close(watch);
    close(master);
}

// The caller hangs up while a search runs that shows nothing: the door notices within a second,
// although no output gives the kit a chance to see it.
class SilentSearchHangUp : public SpecialFiles {
protected:
    void hangUpAndTime(const char* what) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the search
        caller->drain(0.05);
        ASSERT_EQ(caller->received.find("[SPACE BAR]"), std::string::npos) << "the search ended before the hang-up";
        const auto start = Clock::now();
        close(caller->fd);
        caller.reset();
        EXPECT_EQ(door->waitForExit(5), 0);
        const double took = secondsSince(start);
        EXPECT_LT(took, 3.0) << "the door ended " << took << " s after the hang-up";
        std::printf("[ measured ] hang-up during a search of %s: exit after %.3f s\n", what, took);
    }
};

TEST_F(SilentSearchHangUp, OverFourGibOfSparseNuls) {
    const int fd = ::open(path("boards.txt").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);  // a hole: costs no disk
    ::close(fd);
    start();
    searchFor("apple");
    hangUpAndTime("4 GiB of NULs");
}

TEST_F(SilentSearchHangUp, OfALargeListWithNoMatch) {
    // A list with no end: a FIFO that the test keeps filling with boards that never match. The
    // holder keeps a reader on it until the door reads; after that the door is the only one, so
    // the pump ends when the door has gone.
    makeFifo("boards.txt");
    const int holder = ::open(path("boards.txt").c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    const int writer = ::open(path("boards.txt").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    std::atomic<long long> pumped{0};
    std::thread pump([&] {
        std::string block = "---\r\n";
        while (block.size() < 64 * 1024) block += "212-555-0001  Zebra Board   NY  V.34 modem lines for nobody\r\n";
        while (::write(writer, block.data(), block.size()) > 0) pumped += static_cast<long long>(block.size());
    });
    start();
    searchFor("apple");
    ::close(holder);
    hangUpAndTime("an endless list");
    std::printf("[ measured ] %lld MiB of list pumped\n", pumped.load() >> 20);
    pump.join();
    ::close(writer);
}

}  // namespace
