#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "caller_line.h"
#include "host/serial_line.h"
#include "records/door_error.h"

using namespace std::chrono_literals;

namespace {

constexpr char xoffByte = '\x13';
constexpr char xonByte = '\x11';
// A tty's XOFF is acted on by the kernel a little after the caller sends it.
constexpr auto xoffSettles = 200ms;

// Runs while the program's globals are initialised, so it holds before the first test. By default,
// writing to a pipe or socket whose reader is gone ends the process.
const bool sigpipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does: a write error is the hang-up
    return true;
}();

// Counts the processor time of the calling thread alone, so both readings have to be taken in the
// thread being measured.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool isStdio(LineKind kind) { return kind != LineKind::ptyDevice; }
std::string paramName(const ::testing::TestParamInfo<LineKind>& param) { return kindName(param.param); }

// A hung kit would block the whole test program; the alarm ends it instead.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override { alarm(20); }
    // Cancels the pending alarm, which would otherwise go off during a later test that sets none
    // of its own.
    void TearDown() override { alarm(0); }
};

class EveryLine : public KitTest, public ::testing::WithParamInterface<LineKind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, EveryLine,
                         ::testing::Values(LineKind::ptyDevice, LineKind::ptyStdio, LineKind::socketStdio,
                                           LineKind::pipeStdio),
                         paramName);

TEST_P(EveryLine, SendsEveryByteUnchanged) {
    CallerLine line(GetParam());
    line.open();
    std::string text;
    // With flow control off, XON and XOFF must pass like any other byte. These 256 values and the
    // 12 bytes of the next line make 268; letters fill the text up to 300000.
    for (int b = 0; b < 256; ++b) text.push_back(static_cast<char>(b));
    text += "\r\n\x1b[1;32;40m";
    // Far more than any kernel buffer holds, so sending must wait for room.
    for (int i = 0; text.size() < 300000; ++i) text.push_back(static_cast<char>('A' + i % 26));
    std::string got;
    // Has to run beside the send: with nobody reading, comSendText would wait for room that never
    // comes. The 3 extra bytes are the single characters sent after the text, which must also
    // arrive after it.
    std::thread reader([&] { got = line.received(text.size() + 3); });
    line.kit->comSendText(text);
    EXPECT_EQ(line.kit->comSendChar(8), 1);
    EXPECT_EQ(line.kit->comSendChar(32), 1);
    EXPECT_EQ(line.kit->comSendChar(255), 1);
    reader.join();
    // Compared inside EXPECT_TRUE, so a failure prints the two lengths instead of 300000 bytes.
    EXPECT_TRUE(got == text + "\x08\x20\xff") << "received " << got.size() << " of " << text.size() + 3;
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}

TEST_P(EveryLine, HandsOverWhatTheCallerTypes) {
    CallerLine line(GetParam());
    line.open();
    // The LF here follows no CR, so stdio lines keep it too. The length is given so that the count
    // does not rest on a terminating NUL.
    line.type(std::string("ab\x7f\xff\n\x1b", 6));
    EXPECT_EQ(line.drainKit(), std::string("ab\x7f\xff\n\x1b", 6));
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}

TEST_P(EveryLine, HangUpFoundWhileWaitingForAKey) {
    CallerLine line(GetParam());
    line.open();
    // None of these lines has modem lines: the hang-up makes the wait handle readable, so a
    // wait needs no time limit to notice it. A pipe pair's output is a file of its own, whose
    // reader can go alone (below), waking no read: its wait looks again at a period.
    EXPECT_EQ(line.kit->carrierCheckMs(), GetParam() == LineKind::pipeStdio ? 250 : -1);
    line.hangUp();
    pollfd p{line.kit->waitHandle(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 2000), 1) << "the hang-up wakes the wait";
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    EXPECT_TRUE(line.kit->takeCarrierLoss());
    EXPECT_FALSE(line.kit->takeCarrierLoss()) << "taking the record clears it";
    // comSendChar reports the loss by its result alone; comSendText records it again.
    EXPECT_EQ(line.kit->comSendChar('x'), 0);
    EXPECT_FALSE(line.kit->takeCarrierLoss());
    line.kit->comSendText("more");
    EXPECT_TRUE(line.kit->takeCarrierLoss());
}

// The look during a long silent search: it neither waits nor takes what the caller typed.
TEST_P(EveryLine, CarrierCheckSeesAHangUpWithoutReading) {
    CallerLine line(GetParam());
    line.open();
    line.type("k");
    pollfd p{line.kit->waitHandle(), POLLIN, 0};
    // Waits until the key has reached the line, so that the check really runs with a byte unread.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    line.kit->comCheckCarrier();
    EXPECT_FALSE(line.kit->takeCarrierLoss()) << "a typed key is no hang-up";
    EXPECT_EQ(line.drainKit(), "k") << "the key is still there to be read";

    line.hangUp();
    const auto start = std::chrono::steady_clock::now();
    line.kit->comCheckCarrier();
    // A check that waited would take a whole carrier poll, 250 ms: the margin is for a slow runner.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms) << "the check does not wait";
    EXPECT_TRUE(line.kit->takeCarrierLoss());
    // The record was taken just above, so this call has to find the lost line and record it anew.
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    EXPECT_TRUE(line.kit->takeCarrierLoss()) << "the line stays lost";
}

// A client that quits shuts its side of the socket while the door still writes: the look during a
// long search without key reads sees the end, after the keys sent before it have been read.
// The same on a pipe pair whose host closed the keys' pipe and still reads.
TEST_F(KitTest, ASocketWhoseCallerStoppedSendingHasHungUp) {
    for (LineKind kind : {LineKind::socketStdio, LineKind::pipeStdio}) {
        CallerLine line(kind);
        line.open();
        line.type("k");
        if (kind == LineKind::socketStdio) {
            ASSERT_EQ(::shutdown(line.toKit, SHUT_WR), 0);
        } else {
            ASSERT_EQ(::close(line.toKit), 0);
            line.toKit = -1;
        }
        pollfd p{line.kit->waitHandle(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 2000), 1);
        line.kit->comCheckCarrier();
        EXPECT_FALSE(line.kit->takeCarrierLoss()) << kindName(kind) << ": the key sent before the end comes first";
        EXPECT_EQ(line.kit->comCharWaiting(), 1) << kindName(kind);
        EXPECT_EQ(line.kit->comReadChar(), 'k') << kindName(kind);
        line.kit->comCheckCarrier();
        EXPECT_TRUE(line.kit->takeCarrierLoss()) << kindName(kind);
    }
}

// The host's reader of the door's output goes and its writer of the caller's keys stays: the
// door at a prompt, which sends nothing, must still find the line gone when its wait looks.
TEST_F(KitTest, APipeWhoseReaderWentHasHungUpAtAPrompt) {
    CallerLine line(LineKind::pipeStdio);
    line.open();
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    EXPECT_FALSE(line.kit->takeCarrierLoss()) << "an open line with nothing typed";
    ASSERT_EQ(::close(line.fromKit), 0);
    line.fromKit = -1;
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    EXPECT_TRUE(line.kit->takeCarrierLoss());
}

// A caller who stops reading holds a send until there is room; one who then stops sending as
// well (a socket shut for sending, a pipe closed) has gone, and nothing else would end the wait.
TEST_F(KitTest, ACallerWhoStopsReadingAndThenSendingEndsAHeldSend) {
    for (LineKind kind : {LineKind::socketStdio, LineKind::pipeStdio}) {
        CallerLine line(kind);
        line.open();
        std::thread ender([&line, kind] {
            std::this_thread::sleep_for(200ms);
            if (kind == LineKind::socketStdio) {
                ::shutdown(line.toKit, SHUT_WR);
            } else {
                ::close(line.toKit);
                line.toKit = -1;
            }
        });
        line.kit->comSendText(std::string(4 << 20, 'x'));  // far more than the line holds
        ender.join();
        EXPECT_TRUE(line.kit->takeCarrierLoss()) << kindName(kind);
    }
}

TEST_P(EveryLine, HangUpFoundWhileSending) {
    CallerLine line(GetParam());
    line.open();
    line.hangUp();
    // No read or wait comes between the hang-up and this call, so the send has to notice the loss
    // by itself.
    EXPECT_EQ(line.kit->comSendChar('x'), 0);
    EXPECT_FALSE(line.kit->takeCarrierLoss());
    line.kit->comSendText("nobody hears this");
    EXPECT_TRUE(line.kit->takeCarrierLoss());
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    EXPECT_TRUE(line.kit->takeCarrierLoss());
}

TEST_P(EveryLine, FlushDiscardsWhatWasTypedBefore) {
    CallerLine line(GetParam());
    line.open();
    line.type("abc");
    pollfd p{line.kit->waitHandle(), POLLIN, 0};
    // Without this wait the bytes might arrive after the flush, and the count below would not be
    // 0.
    ASSERT_EQ(::poll(&p, 1, 2000), 1) << "the typed bytes never reached the line";
    line.kit->comFlushInput();
    EXPECT_EQ(line.kit->comCharWaiting(), 0);
    line.type("d");
    EXPECT_EQ(line.drainKit(), "d");
}

TEST_P(EveryLine, XonAndXoffAreConsumedOnlyUnderXonXoff) {
    struct Case {
        std::int16_t flowControl;
        std::string expected;
    };
    // Five bytes: with flow control 1 or 3 the XOFF and XON are taken out and "abc" is left, with
    // 0 or 2 all five arrive. The XON follows the XOFF, so the line does not end up held.
    const std::string typed = std::string("a") + xoffByte + "b" + xonByte + "c";
    for (const Case& c : {Case{0, typed}, Case{1, "abc"}, Case{2, typed}, Case{3, "abc"}}) {
        CallerLine line(GetParam());
        line.open(c.flowControl);
        line.type(typed);
        EXPECT_EQ(line.drainKit(), c.expected) << "flow control " << c.flowControl;
    }
}

TEST_P(EveryLine, XoffHoldsOutputUntilXonWithoutSpinning) {
    CallerLine line(GetParam());
    line.open(1);
    line.type(std::string(1, xoffByte));
    std::this_thread::sleep_for(xoffSettles);
    // Written by the sender and read only after join(), which orders the two, so it needs no
    // atomic. done is read while the sender still runs and does.
    double cpu = 0;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        double start = threadCpuSeconds();
        line.kit->comSendText("held text");
        line.kit->comSendPending();  // the write-out is what the XOFF holds
        cpu = threadCpuSeconds() - start;
        done = true;
    });
    EXPECT_TRUE(line.silent(400)) << "output went out under XOFF";
    // Still false after 400 ms of silence: the write-out is waiting, and has not returned with the
    // text dropped or left over.
    EXPECT_FALSE(done);
    line.type(std::string(1, xonByte));
    EXPECT_EQ(line.received(9), "held text");
    sender.join();
    // A sender that kept polling without sleeping through those 400 ms would use up to about 0.4 s
    // of processor time, well over the limit.
    EXPECT_LT(cpu, 0.1) << "the held send used the processor";
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}

TEST_P(EveryLine, HangUpEndsASendHeldByXoff) {
    CallerLine line(GetParam());
    line.open(1);
    line.type(std::string(1, xoffByte));
    std::this_thread::sleep_for(xoffSettles);
    std::thread sender([&] {
        line.kit->comSendText("never sent");
        line.kit->comSendPending();
    });
    // Gives the sender time to reach the held write-out, so that the hang-up meets a send already
    // waiting. If it did not wake it, join() would block until the alarm.
    std::this_thread::sleep_for(100ms);
    line.hangUp();
    sender.join();
    EXPECT_TRUE(line.kit->takeCarrierLoss());
}

// Standard input and output stay the host's: open after the kit, flags as found.
class StdioLine : public KitTest, public ::testing::WithParamInterface<LineKind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, StdioLine,
                         ::testing::Values(LineKind::ptyStdio, LineKind::socketStdio, LineKind::pipeStdio),
                         paramName);

TEST_P(StdioLine, ClosingGivesTheDescriptorsBackAsFound) {
    CallerLine line(GetParam());
    EXPECT_EQ(line.kit->waitHandle(), -1) << "no wait handle before the port opens";
    line.open();
    const int in = line.kit->waitHandle();
    ASSERT_GE(in, 0);
    EXPECT_NE(fcntl(in, F_GETFL) & O_NONBLOCK, 0);
    line.kit->comClose();
    EXPECT_EQ(line.kit->waitHandle(), -1);
    // O_NONBLOCK belongs to the open file, which the host's copies of the descriptor share, so
    // leaving it set would change the host's own reads. A closed descriptor fails here as well:
    // fcntl then gives -1, which has the bit set.
    EXPECT_EQ(fcntl(in, F_GETFL) & O_NONBLOCK, 0) << "O_NONBLOCK left on a shared descriptor";
}

// Telnet's Enter is CR NUL or CR LF: on a stdio line the NUL or LF right after a CR is dropped,
// even when the two come in separate reads; every other NUL and LF, and any on a device, is the
// caller's.
TEST_P(EveryLine, NulOrLfAfterCrIsDroppedOnStdioLines) {
    CallerLine line(GetParam());
    line.open();
    // Of the 14 bytes a stdio line drops three: the NUL after the first CR, the LF after the
    // second and the LF at the end. The NUL after CR LF stays, because one CR takes only one byte
    // with it, which leaves 11.
    const std::string typed("A\r\0B\r\n\0C\0\nE\n\r\n", 14);
    line.type(typed);
    EXPECT_EQ(line.drainKit(), isStdio(GetParam()) ? std::string("A\rB\r\0C\0\nE\n\r", 11) : typed);
    for (const char second : {'\0', '\n'}) {
        line.type("\r");
        // drainKit returns once the line has been quiet for 200 ms, so the CR is read before the
        // next byte is typed. The kit has to remember it from one read to the next.
        EXPECT_EQ(line.drainKit(), "\r");
        line.type(std::string(1, second) + "D");
        EXPECT_EQ(line.drainKit(), isStdio(GetParam()) ? std::string("D") : std::string(1, second) + "D");
    }
}

class PtyLine : public KitTest, public ::testing::WithParamInterface<LineKind> {};

// Only the pty kinds, since sockets and pipes have no terminal settings to change or restore.
INSTANTIATE_TEST_SUITE_P(Kinds, PtyLine, ::testing::Values(LineKind::ptyDevice, LineKind::ptyStdio),
                         paramName);

termios attributes(int fd) {
    termios t{};
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    return t;
}

// Uses EXPECT and not ASSERT, so one run shows each of these fields that differs.
void expectSameTermios(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(0, std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc));
    EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
    EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
}

// A host that hands the door a pty's master side: what is sent still reaches the slave.
TEST_F(KitTest, APtyMasterOnStdioIsWrittenItself) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    termios raw = attributes(slave);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
    {
        auto kit = makeLinuxSerialKit(testEnvironment({{"ZANDROFT_COM1", "stdio"}}, master, master));
        std::int16_t irq = 4;
        kit->comOpen({.port = 1}, irq);
        kit->comSendText("to the slave");
        kit->comSendPending();
        std::string got(12, '\0');
        pollfd p{slave, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1) << "nothing reached the slave";
        EXPECT_EQ(::read(slave, got.data(), got.size()), 12);
        EXPECT_EQ(got, "to the slave");
        EXPECT_FALSE(kit->takeCarrierLoss());
    }
    ::close(slave);
    ::close(master);
}

// A host hands a native door its pty cooked (echo, ICANON, ICRNL, ONLCR): raw while the session
// runs, exactly as found afterwards.
TEST_P(PtyLine, RawForTheSessionAndGivenBackAsFound) {
    CallerLine line(GetParam());
    // Terminal settings belong to the terminal and not to a descriptor, so the test's own slave
    // shows what the kit sets through another one.
    const termios found = attributes(line.slave);
    ASSERT_NE(found.c_lflag & ICANON, 0u) << "a new pty starts cooked";
    line.open(0, 8, 0, 0, 0);
    const termios session = attributes(line.slave);
    EXPECT_EQ(session.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(session.c_oflag & OPOST, 0u);
    EXPECT_EQ(session.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON), 0u);
    // Nothing the caller types is echoed or translated.
    line.type("x\r");
    EXPECT_EQ(line.drainKit(), "x\r");
    EXPECT_TRUE(line.silent(50));
    line.kit->comClose();
    expectSameTermios(attributes(line.slave), found);
}

TEST_P(PtyLine, ClosingTheKitGivesTheLineBack) {
    CallerLine line(GetParam());
    const termios found = attributes(line.slave);
    line.open(3, 7, 2, 2, 9600);
    // No comClose comes first: destroying the kit has to restore the line by itself.
    line.kit.reset();
    expectSameTermios(attributes(line.slave), found);
}

// The session's format, from a line found at 1200 bit/s, 7 data bits, even parity.
TEST(SessionTermios, FollowsTheSettingsOrKeepsWhatWasFound) {
    struct Case {
        const char* what;
        // In the order the cases use: keep the found format, speed, data bits, parity (1 odd, 2
        // even), RTS/CTS, XON/XOFF, second stop bit.
        LineSettings settings;
        tcflag_t cflag;  // CSIZE, PARENB, PARODD, CSTOPB, CRTSCTS
        speed_t baud;
        tcflag_t iflag;  // IXON, IXOFF
    };
    // Keeping the format covers speed, size, parity and stop bits but not flow control: that case
    // asks for 9600 and 8 bits, yet stays at 1200 with CS7 and PARENB while CRTSCTS, IXON and
    // IXOFF follow the settings. 14400 has no termios constant on Linux, so the found 1200 stays.
    const Case cases[] = {
        {"8N1 at 2400", {false, 2400, 8, 0, false, false, false}, CS8, B2400, 0},
        {"7E1 at 19200, XON/XOFF", {false, 19200, 7, 2, false, true, false}, CS7 | PARENB, B19200, IXON | IXOFF},
        {"7O2 at 38400, RTS/CTS", {false, 38400, 7, 1, true, false, true}, CS7 | PARENB | PARODD | CSTOPB | CRTSCTS,
         B38400, 0},
        {"5 data bits at 300", {false, 300, 5, 0, false, false, false}, CS5, B300, 0},
        {"format kept, both flow controls", {true, 9600, 8, 0, true, true, true}, CS7 | PARENB | CRTSCTS, B1200,
         IXON | IXOFF},
        {"no data bits keeps the size", {false, 9600, 0, 0, false, false, false}, CS7, B9600, 0},
        {"an unknown speed keeps the speed", {false, 14400, 8, 0, false, false, false}, CS8, B1200, 0},
        {"a negative speed keeps the speed", {false, -300, 8, 0, false, false, false}, CS8, B1200, 0},
        {"115200 bit/s", {false, 115200, 8, 0, false, false, false}, CS8, B115200, 0},
    };
    // Starts with flags a session must clear, such as ICRNL, OPOST and ECHO, and with parity and
    // RTS/CTS on, so that a case without them shows that they are switched off and not merely left
    // alone.
    termios found{};
    found.c_iflag = ICRNL | IXON | IXANY | ISTRIP;
    found.c_oflag = OPOST | ONLCR;
    found.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    found.c_cflag = CS7 | PARENB | CREAD | HUPCL | CRTSCTS;
    // Set after c_cflag, because on Linux the speed is stored in that field and assigning it later
    // would wipe the speed out.
    cfsetispeed(&found, B1200);
    cfsetospeed(&found, B1200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const termios t = sessionTermios(found, c.settings);
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS), c.cflag);
        EXPECT_EQ(cfgetospeed(&t), c.baud);
        EXPECT_EQ(cfgetispeed(&t), c.baud);
        EXPECT_EQ(t.c_iflag, c.iflag) << "raw input: nothing translated, stripped or restarted";
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_cflag & (CREAD | HUPCL), CREAD | HUPCL) << "HUPCL stays as found";
        // The found settings have 0 here, so the 1 has to come from sessionTermios: a blocking
        // read then waits for at least one byte, with no timer.
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

// On a real line: the UART path sets the speed asked for; the FOSSIL driver keeps the line as
// the BBS left it and answers 1954h in the IRQ argument.
TEST(KitLineFormat, UartSetsTheSpeedFossilKeepsIt) {
    struct Case {
        std::int32_t speed;
        std::int16_t flowControl, fossil;
        speed_t baud;
        tcflag_t crtscts;
        std::int16_t irq;
    };
    // Speed 0 keeps the 1200 found even without FOSSIL. With FOSSIL the 19200 asked for is
    // ignored, but RTS/CTS is still set and the IRQ changes from 4 to 1954h.
    for (const Case& c : {Case{19200, 2, 0, B19200, CRTSCTS, 4}, Case{0, 0, 0, B1200, 0, 4},
                          Case{19200, 2, 1, B1200, CRTSCTS, 0x1954}}) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " fossil " + std::to_string(c.fossil));
        CallerLine line(LineKind::ptyDevice);
        termios found = attributes(line.slave);
        // Sets a speed that no case asks for, so that a kept speed can be told from one the kit
        // has set.
        cfsetispeed(&found, B1200);
        cfsetospeed(&found, B1200);
        ASSERT_EQ(tcsetattr(line.slave, TCSANOW, &found), 0);
        line.irq = 4;
        line.open(c.flowControl, 8, 0, 0, c.speed, c.fossil);
        const termios t = attributes(line.slave);
        EXPECT_EQ(cfgetospeed(&t), c.baud);
        EXPECT_EQ(t.c_cflag & CRTSCTS, c.crtscts);
        EXPECT_EQ(line.irq, c.irq);
    }
}

TEST(KitOpen, AMissingDeviceIsNamedWithTheReason) {
    auto kit = makeLinuxSerialKit(testEnvironment({{"ZANDROFT_COM2", "/nonexistent/ttyQ9"}}));
    std::int16_t irq = 3;
    try {
        kit->comOpen({.port = 2, .speed = 2400}, irq);
        FAIL() << "opened a device that does not exist";
    } catch (const PortOpenFailed& failure) {
        EXPECT_NE(failure.message.find("COM2"), std::string::npos) << failure.message;
        EXPECT_NE(failure.message.find("/nonexistent/ttyQ9"), std::string::npos) << failure.message;
        EXPECT_NE(failure.message.find(std::strerror(ENOENT)), std::string::npos) << failure.message;
        EXPECT_EQ(failure.message.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_EQ(kit->waitHandle(), -1);
}

TEST(KitOpen, AFossilPortThatWillNotOpenGivesNoAnswer) {
    auto kit = makeLinuxSerialKit(testEnvironment({{"ZANDROFT_COM1", "/nonexistent/ttyQ9"}}));
    for (std::int16_t irq : {std::int16_t{4}, std::int16_t{0x1954}}) {
        kit->comOpen({.port = 1, .flowControl = 2, .fossil = 1}, irq);
        EXPECT_NE(irq, 0x1954);
        EXPECT_EQ(kit->waitHandle(), -1);
    }
}

TEST(KitOpen, PortZeroOpensNothingAndSendsSucceed) {
    auto kit = makeLinuxSerialKit(testEnvironment({}));
    EXPECT_FALSE(kit->comIdentification().empty()) << "callable before the port opens";
    std::int16_t irq = 7;
    kit->comOpen({.port = 0, .speed = 2400, .flowControl = 1, .fossil = 1}, irq);
    EXPECT_EQ(irq, 7);
    EXPECT_EQ(kit->waitHandle(), -1);
    kit->comSendText("to nobody");
    EXPECT_EQ(kit->comSendChar('x'), 1);
    EXPECT_EQ(kit->comCharWaiting(), 0);
    kit->comFlushInput();
    EXPECT_FALSE(kit->takeCarrierLoss());
    kit->comClose();
}

}  // namespace
