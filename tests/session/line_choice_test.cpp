/*
 * Checks which line chooseLine picks for a caller from the drop file's name, the caller's record
 * and the ZANDROFT_LINE setting, and how chosenLineInWords describes the result. The fixture opens
 * real descriptors, since the choice depends on what a descriptor is: a socket, a pipe, a
 * character device or nothing open. The tables name a kind of handle, which descriptor() turns
 * into the number opened for that test. A line that cannot be taken raises PortOpenFailed, and its
 * message is compared in full.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "fakes/fake_environment.h"
#include "records/caller_session.h"
#include "records/door_error.h"
#include "session/line_choice.h"

namespace {

// What line 2 of a DOOR32.SYS names, made real in the test process.
enum class Handle { none, socket, closed, pipe, terminal };

class ChooseLine : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, but TearDown still runs; the members start
        // at -1, so closing those never opened does no harm.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_), 0);
        ASSERT_EQ(pipe2(pipe_, O_CLOEXEC), 0);
        // The device /dev/null is a character device and plays the terminal here: the refusal test
        // expects it to be reported as one.
        terminal_ = open("/dev/null", O_RDWR | O_CLOEXEC);
        // Opened after the others and closed at once. A new descriptor takes the lowest free
        // number, so closing it before another open would hand its number to that descriptor, and
        // the closed case would meet an open one.
        closed_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(closed_);  // a number nothing holds now
    }
    void TearDown() override {
        // The closed descriptor is left out because its number may by now belong to something else
        // in the process.
        for (int fd : {pair_[0], pair_[1], pipe_[0], pipe_[1], terminal_}) close(fd);
    }
    int descriptor(Handle handle) const {
        switch (handle) {
            case Handle::none: break;
            // One end of the pair goes to the code under test. The other stays open until
            // TearDown, so the socket keeps its peer.
            case Handle::socket: return pair_[1];
            case Handle::closed: return closed_;
            case Handle::pipe: return pipe_[0];
            case Handle::terminal: return terminal_;
        }
        return -1;
    }
    static CallerSession door32Caller(std::int32_t commType, std::int32_t handle) {
        CallerSession caller;
        caller.commType = commType;
        caller.commHandle = handle;
        // Only comm type 0 is local. Types 1 and 3 are marked as a host line too, so refusing them
        // is left to chooseLine.
        caller.connectionType = commType == 0 ? Connection::local : Connection::hostLine;
        return caller;
    }

    int pair_[2] = {-1, -1};
    int pipe_[2] = {-1, -1};
    int terminal_ = -1;
    int closed_ = -1;
};

// The file's own word, or the setting, picks the line; the descriptor goes along for fd:door32.
TEST_F(ChooseLine, EachDropFileAndSettingHasItsLine) {
    struct Case {
        const char* what;
        const char* dropFile;
        std::int32_t commType;  // DOOR32.SYS only
        Handle handle;
        Connection connection;  // the older files
        const char* setting;    // ZANDROFT_LINE, nullptr for unset
        LineChoice::Way way;
        bool handed;            // the handle goes to the kit
    };
    using W = LineChoice::Way;
    const Case cases[] = {
        {"DOOR.SYS remote: the port number", "DOOR.SYS", 0, Handle::none, Connection::remote, nullptr, W::portNumber, false},
        {"DOOR.SYS local", "DOOR.SYS", 0, Handle::none, Connection::local, nullptr, W::local, false},
        {"CALLINFO.BBS remote", "CALLINFO.BBS", 0, Handle::none, Connection::remote, nullptr, W::portNumber, false},
        {"DOOR.SYS with a setting", "DOOR.SYS", 0, Handle::none, Connection::local, "fd:9", W::namedLine, false},
        {"an empty setting counts as unset", "DOOR.SYS", 0, Handle::none, Connection::remote, "", W::portNumber, false},
        {"comm type 0, handle -1: local", "DOOR32.SYS", 0, Handle::none, {}, nullptr, W::local, false},
        {"comm type 0 with a socket: still local", "DOOR32.SYS", 0, Handle::socket, {}, nullptr, W::local, false},
        {"comm type 2 and a socket: that socket", "DOOR32.SYS", 2, Handle::socket, {}, nullptr, W::door32Socket, true},
        {"fd:door32 takes line 2", "DOOR32.SYS", 2, Handle::socket, {}, "fd:door32", W::namedLine, true},
        {"fd:door32 over comm type 0", "DOOR32.SYS", 0, Handle::socket, {}, "fd:door32", W::namedLine, true},
        {"fd:door32 leaves the checks to the kit", "DOOR32.SYS", 2, Handle::closed, {}, "fd:door32", W::namedLine, true},
        {"stdio over comm type 2, handle -1", "DOOR32.SYS", 2, Handle::none, {}, "stdio", W::namedLine, false},
        {"a setting over comm type 1", "DOOR32.SYS", 1, Handle::pipe, {}, "unix:/run/bbs.sock", W::namedLine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t handle = descriptor(c.handle);
        CallerSession caller = door32Caller(c.commType, handle);
        // For the older files the table's connection replaces the one derived from the comm type.
        // In the DOOR32.SYS rows that column is empty and not used.
        if (std::string(c.dropFile) != "DOOR32.SYS") caller.connectionType = c.connection;
        std::map<std::string, std::string> settings;
        // A null pointer leaves the variable out and an empty string sets it to nothing; both must
        // give the same choice.
        if (c.setting) settings["ZANDROFT_LINE"] = c.setting;
        const LineChoice choice = chooseLine(FakeEnvironment(settings), c.dropFile, caller);
        EXPECT_EQ(choice.way, c.way);
        // A value of -1 means that no descriptor is handed on.
        EXPECT_EQ(choice.handedLine, c.handed ? handle : -1);
        EXPECT_EQ(choice.named.has_value(), c.way == W::namedLine);
    }
}

// A line the door cannot take is refused before the kit is asked: the log and standard error
// say what the file and the setting named, why not, and what to set.
TEST_F(ChooseLine, ALineThatCannotBeTakenIsRefusedSayingWhyAndWhatHelps) {
    const std::string help = "set ZANDROFT_LINE to the caller's line: stdio for a host that passes it on standard "
                             "input and output, ";
    const std::string connects = "tcp:HOST:PORT or unix:PATH for a host that the door connects to";
    auto helpFor = [&](int fd) { return help + "fd:door32 for descriptor " + std::to_string(fd) + " as it is, " + connects; };
    struct Case {
        const char* dropFile;
        std::int32_t commType;
        Handle handle;
        const char* setting;
        std::string expected;  // {fd} stands for the handle
    };
    // The comm type is judged before the descriptor: type 1 is refused although its handle is
    // open, and type 3 although it is a real socket. FD:DOOR32 is understood in upper case but
    // quoted as it was set.
    const Case cases[] = {
        {"DOOR32.SYS", 2, Handle::none, nullptr,
         "comm type 2, handle -1 of DOOR32.SYS: no socket is handed over; " + help + connects},
        {"DOOR32.SYS", 2, Handle::closed, nullptr,
         "comm type 2, handle {fd} of DOOR32.SYS: descriptor {fd} is not open (Bad file descriptor); {help}"},
        {"DOOR32.SYS", 2, Handle::pipe, nullptr,
         "comm type 2, handle {fd} of DOOR32.SYS: descriptor {fd} is not a socket; {help}"},
        {"DOOR32.SYS", 2, Handle::terminal, nullptr,
         "comm type 2, handle {fd} of DOOR32.SYS: descriptor {fd} is a terminal, not a socket; {help}"},
        {"DOOR32.SYS", 1, Handle::terminal, nullptr,
         "comm type 1, handle {fd} of DOOR32.SYS: a serial line is taken only where a setting names it; {help}"},
        {"DOOR32.SYS", 3, Handle::socket, nullptr,
         "comm type 3, handle {fd} of DOOR32.SYS: not a comm type the door knows (0, 1 or 2); {help}"},
        {"DOOR.SYS", 0, Handle::none, "fd:door32",
         "Unable to reach the line ZANDROFT_LINE=fd:door32: the drop file is DOOR.SYS, and only DOOR32.SYS names a "
         "descriptor (line 2)"},
        {"CALLINFO.BBS", 0, Handle::none, "FD:DOOR32",
         "Unable to reach the line ZANDROFT_LINE=FD:DOOR32: the drop file is CALLINFO.BBS, and only DOOR32.SYS names "
         "a descriptor (line 2)"},
        {"DOOR32.SYS", 2, Handle::none, "fd:door32",
         "Unable to reach the line ZANDROFT_LINE=fd:door32: DOOR32.SYS line 2 is -1, not a descriptor number"},
        {"DOOR32.SYS", 2, Handle::socket, "fd:six",
         "ZANDROFT_LINE=fd:six names no line: \"six\" is not a descriptor number"},
    };
    for (const Case& c : cases) {
        const int fd = descriptor(c.handle);
        std::string expected = c.expected;
        // The lengths 6 and 4 are those of the two markers. Neither replacement contains its own
        // marker, so the loops come to an end.
        for (std::size_t at; (at = expected.find("{help}")) != std::string::npos;) expected.replace(at, 6, helpFor(fd));
        for (std::size_t at; (at = expected.find("{fd}")) != std::string::npos;) expected.replace(at, 4, std::to_string(fd));
        SCOPED_TRACE(expected);
        std::map<std::string, std::string> settings;
        if (c.setting) settings["ZANDROFT_LINE"] = c.setting;
        try {
            // Every row uses a DOOR32.SYS style record, also those for the older files; there the
            // setting alone causes the refusal.
            chooseLine(FakeEnvironment(settings), c.dropFile, door32Caller(c.commType, fd));
            ADD_FAILURE() << "a line was taken";
        } catch (const PortOpenFailed& failure) {
            EXPECT_EQ(failure.message, expected);
        }
    }
}

FakeEnvironment lineSetting(const std::string& value) {
    return FakeEnvironment(std::map<std::string, std::string>{{"ZANDROFT_LINE", value}});
}

TEST_F(ChooseLine, TheLineOfItsOwnInWords) {
    const int fd = descriptor(Handle::socket);
    // One caller serves the first three checks, so only the setting changes the wording. Without a
    // setting the socket is described, fd:door32 adds the number it stands for, and stdio is
    // quoted alone although the record holds a descriptor.
    const CallerSession caller = door32Caller(2, fd);
    const std::string n = std::to_string(fd);
    EXPECT_EQ(chosenLineInWords(chooseLine(FakeEnvironment(), "DOOR32.SYS", caller)),
              "the socket on descriptor " + n + " that DOOR32.SYS line 2 names");
    EXPECT_EQ(chosenLineInWords(chooseLine(lineSetting("fd:door32"), "DOOR32.SYS", caller)),
              "ZANDROFT_LINE=fd:door32 (descriptor " + n + ", DOOR32.SYS line 2)");
    EXPECT_EQ(chosenLineInWords(chooseLine(lineSetting("stdio"), "DOOR32.SYS", caller)),
              "ZANDROFT_LINE=stdio");
    // A local session has no line to describe, so the text is empty.
    EXPECT_EQ(chosenLineInWords(chooseLine(FakeEnvironment(), "DOOR32.SYS", door32Caller(0, -1))), "");
}

}  // namespace
