/*
 * Tries FileReader on real file system objects: which it opens, how a FIFO's bytes and their end
 * are reported, and what breaks off a wait on a silent FIFO. The waiting tests hand the reader a
 * CountingWatch, whose lookUpNow throws WatchEnded once a test's condition holds, so a read with
 * nothing to return is left through that exception. SilentFifo keeps a writer open throughout,
 * since a FIFO without one reads as ended at once. The signal test runs in a child process, which
 * keeps the handlers and the flag out of the other tests.
 */
#include "host/file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fakes/temp_dir.h"
#include "host/signals.h"
#include "records/door_error.h"
#include "records/input_watch.h"

using namespace std::chrono_literals;

namespace {

// A type of its own, so that a DoorError from the reader cannot pass for an end brought about by
// the watch.
struct WatchEnded {};

// Counts the look-ups; the wait's look-up ends the read once `endWhen` says so.
class CountingWatch : public InputWatch {
public:
    // Only the period test sets this; the hang-up and signal tests leave it at -1 and so ask for
    // no period.
    int waitLimit = -1;
    int line = -1;
    std::function<bool()> endWhen = [] { return false; };
    int lookUpsNow = 0;
    // Neither counted nor able to end the read: only lookUpNow is.
    void lookUp(std::size_t) override {}
    void lookUpNow() override {
        // Counted before endWhen is asked, so a condition of five look-ups throws during the
        // fifth.
        ++lookUpsNow;
        if (endWhen()) throw WatchEnded{};
    }
    int hangUpHandle() const override { return line; }
    int waitLimitMs() const override { return waitLimit; }
};

// Turns the constructor's exception into a value whose code and detail can be checked; code 0
// stands for an open that succeeded.
DoorError openError(const std::string& path) {
    try {
        FileReader reader(path);
    } catch (const DoorError& error) {
        return error;
    }
    return DoorError{0};
}

std::string readAll(FileReader& reader) {
    std::string all;
    // Shorter than the 13 bytes of the FIFO test, so that text takes at least two reads. The loop
    // stops at the first count of 0, which must therefore mean the end and not a pause between two
    // writes.
    char chunk[7];
    while (std::size_t count = reader.read(chunk, sizeof chunk)) all.append(chunk, count);
    return all;
}

TEST(FileReader, OnlyRegularFilesAndFifosOpen) {
    TempDir dir;
    const std::string socketPath = dir.path("socket");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // The bind is what creates the socket's entry in the directory; nothing needs to listen on it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::mkdir(dir.path("folder").c_str(), 0755);

    // A device would read for ever (/dev/zero) or wait for a carrier (a tty): none is opened.
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/null"), dir.path("folder"), socketPath}) {
        const DoorError error = openError(path);
        EXPECT_EQ(error.code, errorCode::pathFileAccessError) << path;
        EXPECT_NE(error.detail.find(path), std::string::npos) << "the detail names the path: " << error.detail;
    }
    ::close(listener);

    const DoorError missing = openError(dir.path("none.txt"));
    EXPECT_EQ(missing.code, errorCode::fileNotFound);
    EXPECT_NE(missing.detail.find("No such file"), std::string::npos) << missing.detail;

    // Four bytes in and the same four out: the CR LF pair is not converted.
    FileReader plain(dir.write("plain.txt", "a\r\nb"));
    EXPECT_EQ(plain.regularSize(), 4U);
    EXPECT_EQ(readAll(plain), "a\r\nb");
}

TEST(FileReader, AFifoWithNoWriterReadsAsEmptyAtOnce) {
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Taken before the constructor, because a plain open of a FIFO for reading blocks until a
    // writer comes; the one-second limit covers the open as well as the read.
    const auto start = std::chrono::steady_clock::now();
    FileReader reader(fifo);
    EXPECT_FALSE(reader.regularSize());
    char byte;
    EXPECT_EQ(reader.read(&byte, 1), 0U);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(FileReader, AFifoGivesWhatItsWriterSends) {
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int holder = ::open(fifo.c_str(), O_RDWR);  // a writer from the start
    FileReader reader(fifo);
    std::thread writer([&] {
        // Opened before the holder is closed, so the FIFO has a writer until the thread's last
        // close. A gap between the two would let the reader see the end before the first part.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ::close(holder);
        for (const char* part : {"first\r\n", "second"}) {
            // The pauses leave the FIFO empty but still open, where the reader has to wait instead
            // of reporting the end.
            std::this_thread::sleep_for(20ms);
            EXPECT_GT(::write(fd, part, std::strlen(part)), 0);
        }
        ::close(fd);  // the last writer goes: the end of the bytes
    });
    EXPECT_EQ(readAll(reader), "first\r\nsecond");
    writer.join();
}

// A writer that holds the FIFO open and sends nothing: the wait ends only through the watch.
class SilentFifo : public ::testing::Test {
protected:
    void SetUp() override {
        fifo = dir.path("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // With O_RDWR the open returns without a peer, where O_WRONLY would block until a reader
        // came.
        writer = ::open(fifo.c_str(), O_RDWR);  // a writer that never writes
        ASSERT_GE(writer, 0);
    }
    void TearDown() override { ::close(writer); }
    TempDir dir;
    std::string fifo;
    int writer = -1;
};

TEST_F(SilentFifo, TheWaitLooksUpAtTheWatchesPeriodWithoutSpinning) {
    CountingWatch watch;
    watch.waitLimit = 20;
    watch.endWhen = [&] { return watch.lookUpsNow == 5; };
    FileReader reader(fifo, &watch);
    const auto start = std::chrono::steady_clock::now();
    char byte;
    EXPECT_THROW(reader.read(&byte, 1), WatchEnded);
    // Five look-ups with 20 ms before each take about 100 ms; 80 ms leaves one period of slack,
    // and a spinning reader would be done far sooner.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms) << "each look-up comes after a wait";
}

TEST_F(SilentFifo, TheCallersHangUpEndsTheWait) {
    int line[2];
    ASSERT_EQ(::pipe(line), 0);
    CountingWatch watch;
    watch.line = line[0];
    // The first look-up ends the read. With no period set and no signal sent, the close in the
    // other thread is what should bring that look-up about.
    watch.endWhen = [] { return true; };
    FileReader reader(fifo, &watch);
    std::thread caller([&] {
        std::this_thread::sleep_for(50ms);
        ::close(line[1]);  // the read end now reports a hang-up
    });
    ::write(line[1], "k", 1);  // a typed key alone wakes nothing
    char byte;
    EXPECT_THROW(reader.read(&byte, 1), WatchEnded);
    caller.join();
    ::close(line[0]);
}

TEST_F(SilentFifo, ASignalEndsTheWait) {
    const int status = runInChild([this] {
        signals::install();
        CountingWatch watch;
        // A look-up made before the signal changes nothing; only one made after the flag is set
        // ends the read.
        watch.endWhen = [] { return signals::terminateSeen(); };
        FileReader reader(fifo, &watch);
        // A signal sent to the process may be handled in either thread, so the reading thread
        // cannot count on its own call being interrupted.
        std::thread sender([] {
            std::this_thread::sleep_for(50ms);
            ::kill(::getpid(), SIGTERM);
        });
        char byte;
        int result = 1;
        try {
            reader.read(&byte, 1);
        } catch (const WatchEnded&) {
            result = 0;
        }
        // Joined after either outcome, since destroying a joinable std::thread calls
        // std::terminate.
        sender.join();
        return result;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
