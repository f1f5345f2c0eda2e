/*
 * Checks how the text of a setting becomes a caller's line, and how the kit opens, uses and gives
 * up that line. The first tests stay with parsing: they hand an environment to namedLine,
 * callerOnStdio or stdioCallerSetting and compare the answer. The NamedLineKit tests go on to
 * comOpen with real sockets, files and paths. Where the open succeeds, runSessionAndHangUp takes
 * the kit and a HostEnd, the far end of the same line, trades bytes both ways and then closes the
 * host's end. Where it must fail, portOpenFailure turns the exception into text to compare.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "caller_line.h"
#include "comm/named_line.h"
#include "records/door_error.h"

using namespace std::chrono_literals;

namespace {

// The lambda runs during static initialization, before a test can write. Under the default action,
// a write to a closed socket would end the whole test process instead of returning an error.
const bool sigpipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does: a write error is the hang-up
    return true;
}();

// An empty line still puts the variable in the environment, as an empty string; with
// testEnvironment({}) it is absent. Both cases are tested.
KitEnvironment lineEnvironment(const std::string& line, int stdinFd = -1, int stdoutFd = -1) {
    return testEnvironment({{"ZANDROFT_LINE", line}}, stdinFd, stdoutFd);
}

// Only PortOpenFailed is caught, so another exception fails the test by itself. An action that
// succeeds gives the marker text, which matches no expected message.
std::string portOpenFailure(const std::function<void()>& action) {
    try {
        action();
    } catch (const PortOpenFailed& failure) {
        return failure.message;
    }
    return "(no failure)";
}

TEST(NamedLine, ReadsEveryWayOfNamingTheLine) {
    struct Case {
        std::string text;
        NamedLine::Kind kind;
        int fd;
        std::string address;
        std::string service;
    };
    // An fd of -1 means the text gave no number; for fd:door32 the number comes later, with the
    // PortRequest. The service is what follows the last colon: tcp:::1:2323 splits into ::1 and
    // 2323, the same result as the bracketed form, whose brackets are dropped.
    const Case cases[] = {
        {"stdio", NamedLine::Kind::stdio, -1, "", ""},
        {"STDIO", NamedLine::Kind::stdio, -1, "", ""},
        {"fd:16", NamedLine::Kind::descriptor, 16, "", ""},
        {"FD:0", NamedLine::Kind::descriptor, 0, "", ""},
        {"fd:door32", NamedLine::Kind::door32Handle, -1, "", ""},
        {"FD:DOOR32", NamedLine::Kind::door32Handle, -1, "", ""},
        {"tcp:127.0.0.1:2323", NamedLine::Kind::tcp, -1, "127.0.0.1", "2323"},
        {"tcp:localhost:telnet", NamedLine::Kind::tcp, -1, "localhost", "telnet"},
        {"tcp:[::1]:2323", NamedLine::Kind::tcp, -1, "::1", "2323"},
        {"tcp:::1:2323", NamedLine::Kind::tcp, -1, "::1", "2323"},
        {"unix:/run/bbs/node1.sock", NamedLine::Kind::unixSocket, -1, "/run/bbs/node1.sock", ""},
        {"/dev/ttyUSB0", NamedLine::Kind::device, -1, "/dev/ttyUSB0", ""},
    };
    for (const Case& c : cases) {
        std::optional<NamedLine> line = namedLine(lineEnvironment(c.text));
        // Stops here on an empty optional, because the lines below dereference it.
        ASSERT_TRUE(line) << c.text;
        EXPECT_EQ(line->kind, c.kind) << c.text;
        EXPECT_EQ(line->fd, c.fd) << c.text;
        EXPECT_EQ(line->address, c.address) << c.text;
        EXPECT_EQ(line->service, c.service) << c.text;
        // The words must keep the spelling as written: STDIO comes back as ZANDROFT_LINE=STDIO,
        // although its kind equals that of stdio.
        EXPECT_EQ(namedLineInWords(*line), "ZANDROFT_LINE=" + c.text);
    }
    EXPECT_FALSE(namedLine(testEnvironment({})));
    EXPECT_FALSE(namedLine(lineEnvironment(""))) << "empty counts as unset";
}

TEST(NamedLine, TextThatNamesNoLineIsAFailedPortSetUp) {
    // A number must fill the rest of the text, so fd:6x is refused rather than read as 6. tcp
    // needs both a host and a service, and ttyS0 lacks the leading slash that makes /dev/ttyUSB0 a
    // device.
    for (const std::string text : {"fd:", "fd:six", "fd:-1", "fd:6x", "tcp:", "tcp:2323", "tcp:host:", "tcp::2323",
                                   "unix:", "ttyS0", "socket"}) {
        const std::string message = portOpenFailure([&] { namedLine(lineEnvironment(text)); });
        // rfind from position 0 can match only at the start, so this fixes the prefix and leaves
        // the wording of the reason open.
        EXPECT_EQ(message.rfind("ZANDROFT_LINE=" + text + " names no line: ", 0), 0u) << message;
    }
}

TEST(NamedLine, StdioIsTheCallerOnStandardIO) {
    EXPECT_TRUE(callerOnStdio(lineEnvironment("stdio")));
    EXPECT_FALSE(callerOnStdio(testEnvironment({{"ZANDROFT_LINE", "fd:6"}, {"ZANDROFT_COM1", "stdio"}})))
        << "the named line stands before the port settings";
    // Text that names no line is answered with false here, not with the exception that namedLine
    // throws for it.
    EXPECT_FALSE(callerOnStdio(lineEnvironment("fd:six")));
}

// The console's notice names the setting that took its standard input and output, as written.
TEST(NamedLine, TheSettingThatPutsTheCallerOnStandardIOIsNamedAsWritten) {
    EXPECT_EQ(stdioCallerSetting(lineEnvironment("StdIO")), "ZANDROFT_LINE=StdIO");
    EXPECT_EQ(stdioCallerSetting(testEnvironment({{"ZANDROFT_COM1", "/dev/ttyS0"}, {"ZANDROFT_COM3", "stdio"}})),
              "ZANDROFT_COM3=stdio");
    // An empty answer means that no setting puts the caller on standard input and output.
    EXPECT_EQ(stdioCallerSetting(testEnvironment({{"ZANDROFT_LINE", "fd:door32"}, {"ZANDROFT_COM1", "stdio"}})), "");
    EXPECT_EQ(stdioCallerSetting(testEnvironment({{"ZANDROFT_LINE", ""}, {"ZANDROFT_COM2", "stdio"}})),
              "ZANDROFT_COM2=stdio")
        << "an empty ZANDROFT_LINE counts as unset";
}

// fcntl gives -1 for a closed descriptor, so this serves both to compare flags and to tell whether
// a descriptor is still open.
int descriptorFlags(int fd) { return fcntl(fd, F_GETFL); }

// A fake host's end of the caller's line, and the kit the door would run on the other.
struct HostEnd {
    // Owned by this struct, with -1 for nothing to close. Pass a HostEnd by reference: a copy
    // would close the same descriptor a second time.
    int fd = -1;
    ~HostEnd() {
        if (fd >= 0) close(fd);
    }
    // A short write counts as a failure. The ASSERT returns from send alone, so the calling test
    // carries on after it.
    void send(const std::string& bytes) const { ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Returns what has arrived once count bytes are in, two seconds have passed or the other end
    // has closed. One read may bring more than count; the surplus is kept, so a comparison shows
    // it.
    std::string receive(std::size_t count) const {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (got.size() < count && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop look at its deadline again; a bare read on
            // this blocking descriptor could wait without end.
            if (poll(&p, 1, 100) != 1) continue;
            char chunk[256];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }
    void hangUp() {
        close(fd);
        // Without this the destructor would close the number again, by which time it might belong
        // to another descriptor.
        fd = -1;
    }
};

// A whole exchange on an open line, then the host's hang-up, seen within a second.
void runSessionAndHangUp(SerialKit& kit, HostEnd& host) {
    kit.comSendText("Area code: ");
    // comSendText only gathers the text, so it has to be pushed out before the host waits for its
    // 11 bytes.
    kit.comSendPending();
    EXPECT_EQ(host.receive(11), "Area code: ");
    // Four bytes make three keys: 8, CR and 1. If the LF were kept, the loop below would stop at
    // 8, CR, LF and the comparison would fail.
    host.send("8\r\n1");
    std::string keys;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (keys.size() < 3 && std::chrono::steady_clock::now() < until)
        if (kit.comCharWaiting() != 0) keys += static_cast<char>(kit.comReadChar());
    EXPECT_EQ(keys, "8\r1") << "telnet's CR LF is one Enter";
    host.hangUp();
    const auto start = std::chrono::steady_clock::now();
    bool lost = false;
    // The loop allows two seconds though the limit checked below is one, so a loss found late can
    // be told from one not found at all.
    while (!lost && std::chrono::steady_clock::now() - start < 2s) {
        kit.comCheckCarrier();
        lost = kit.takeCarrierLoss();
        if (!lost) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(lost);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    kit.comClose();
}

// An alarm that is not cancelled ends the process, so a blocked accept or comOpen cannot hang the
// run. TearDown cancels it, or it would strike during a later test.
class NamedLineKit : public ::testing::Test {
protected:
    void SetUp() override { alarm(20); }
    void TearDown() override { alarm(0); }
};

// The host hands over a socket it keeps: the door never closes it and gives its flags back,
// whether the setting names its number, names it as DOOR32.SYS line 2, or the session takes it
// from DOOR32.SYS with no setting.
TEST_F(NamedLineKit, AnInheritedSocketStaysOpenWithItsFlags) {
    struct Case {
        const char* setting;  // {fd}: the descriptor's number
        bool fromDropFile;    // the request names the descriptor
        bool onHandedLine;
    };
    // The first case sends -1 in the request, so the number can come only from the setting. In the
    // other two it comes only from the request; the empty setting counts as unset, and
    // onHandedLine selects the descriptor.
    const Case cases[] = {{"fd:{fd}", false, false}, {"fd:door32", true, false}, {"", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        HostEnd host{pair[0]};
        // The kit only borrows this end; the test closes it after the last check.
        const int handed = pair[1];
        const int found = descriptorFlags(handed);
        // Had the socket started out non-blocking, the check during the session would pass without
        // the kit changing anything.
        ASSERT_EQ(found & O_NONBLOCK, 0);
        std::string setting = c.setting;
        if (setting == "fd:{fd}") setting = "fd:" + std::to_string(handed);
        {
            // The kit lives only inside this block, so the flags compared below are read after it
            // has been closed and destroyed.
            auto kit = makeLinuxSerialKit(lineEnvironment(setting));
            std::int16_t irq = 0;
            kit->comOpen(PortRequest{.port = 1, .handedLine = c.fromDropFile ? handed : -1, .onHandedLine = c.onHandedLine},
                         irq);
            EXPECT_NE(descriptorFlags(handed) & O_NONBLOCK, 0) << "non-blocking while the session runs";
            runSessionAndHangUp(*kit, host);
        }
        EXPECT_EQ(descriptorFlags(handed), found) << "the descriptor is open, its flags as found";
        close(handed);
    }
}

// A descriptor handed over by the drop file is checked as fd:N is, and named in the reason.
TEST_F(NamedLineKit, AHandedDescriptorThatCannotCarryTheLineIsAFailedPortSetUp) {
    // mkstemp writes the real name over the X's, so this must be a writable array; unlink needs
    // that name later.
    char file[] = "/tmp/zandroft-line-file-XXXXXX";
    const int regular = mkstemp(file);
    ASSERT_GE(regular, 0);
    const std::string n = std::to_string(regular);
    struct Case {
        std::string setting;
        std::int32_t handedLine;
        bool onHandedLine;
        std::string message;
    };
    // With a setting, the message quotes it and adds the descriptor in brackets; without one, the
    // descriptor alone names the line. A handedLine of -1 means the drop file gave none.
    const Case cases[] = {
        {"fd:door32", 987, false, "Unable to reach the line ZANDROFT_LINE=fd:door32 (descriptor 987): Bad file descriptor"},
        {"fd:door32", regular, false,
         "Unable to reach the line ZANDROFT_LINE=fd:door32 (descriptor " + n + "): neither a socket nor a terminal"},
        {"fd:door32", -1, false, "Unable to reach the line ZANDROFT_LINE=fd:door32: the drop file names no descriptor"},
        {"", 987, true, "Unable to reach the line on descriptor 987: Bad file descriptor"},
        {"", regular, true, "Unable to reach the line on descriptor " + n + ": neither a socket nor a terminal"},
    };
    for (const Case& c : cases) {
        auto kit = makeLinuxSerialKit(lineEnvironment(c.setting));
        std::int16_t irq = 0;
        EXPECT_EQ(portOpenFailure([&] {
                      kit->comOpen(PortRequest{.port = 1, .handedLine = c.handedLine, .onHandedLine = c.onHandedLine}, irq);
                  }),
                  c.message);
    }
    EXPECT_NE(descriptorFlags(regular), -1) << "a descriptor refused is not closed";
    close(regular);
    unlink(file);
}

TEST_F(NamedLineKit, TheDoorConnectsToATcpListener) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t size = sizeof address;
    // The port was left at zero, so bind picked a free one; this reads back which.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    auto kit = makeLinuxSerialKit(lineEnvironment("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port))));
    std::int16_t irq = 0;
    kit->comOpen(PortRequest{.port = 1}, irq);  // a listen queue takes the connect before the accept
    HostEnd host{accept(listener, nullptr, nullptr)};
    close(listener);
    ASSERT_GE(host.fd, 0);
    runSessionAndHangUp(*kit, host);
}

TEST_F(NamedLineKit, TheDoorConnectsToAUnixListener) {
    char folder[] = "/tmp/zandroft-line-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/node1.sock";
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size. The path here takes 36 characters, well within it; a longer one
    // would be cut short and name another file.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    auto kit = makeLinuxSerialKit(lineEnvironment("unix:" + path));
    std::int16_t irq = 0;
    kit->comOpen(PortRequest{.port = 1}, irq);
    HostEnd host{accept(listener, nullptr, nullptr)};
    close(listener);
    ASSERT_GE(host.fd, 0);
    runSessionAndHangUp(*kit, host);
    // Closing a Unix socket leaves its file behind, and rmdir needs an empty folder, so the file
    // goes first.
    unlink(path.c_str());
    rmdir(folder);
}

// Each line the door cannot reach is named with the reason.
TEST_F(NamedLineKit, ALineThatCannotBeReachedIsAFailedPortSetUp) {
    // A port just given up by a listener on the loopback refuses.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    // Closing gives back the port that bind picked; a connect to it is refused as long as nothing
    // else listens there.
    close(probe);
    const std::string refused = "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    char file[] = "/tmp/zandroft-line-file-XXXXXX";
    const int regular = mkstemp(file);
    ASSERT_GE(regular, 0);
    const std::string regularFd = "fd:" + std::to_string(regular);
    struct Case {
        std::string line;
        std::string reason;
    };
    // The regular file's descriptor is open, so it gets past the bad-descriptor check that stops
    // 987 and is refused for its type.
    const std::vector<Case> cases = {
        {refused, "Connection refused"},
        {"unix:/nonexistent/zandroft/node1.sock", "No such file or directory"},
        {"fd:987", "Bad file descriptor"},
        {regularFd, "neither a socket nor a terminal"},
        {"/nonexistent/ttyS9", "No such file or directory"},
    };
    for (const Case& c : cases) {
        auto kit = makeLinuxSerialKit(lineEnvironment(c.line));
        std::int16_t irq = 0;
        EXPECT_EQ(portOpenFailure([&] { kit->comOpen(PortRequest{.port = 1}, irq); }),
                  "Unable to reach the line ZANDROFT_LINE=" + c.line + ": " + c.reason);
    }
    EXPECT_NE(descriptorFlags(regular), -1) << "a descriptor refused is not closed";
    close(regular);
    unlink(file);
}

}  // namespace
