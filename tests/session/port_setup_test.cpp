/*
 * Checks what openSession makes of the process environment, the caller's fields and the door
 * configuration: the port open it asks for, the carrier handler, the log line, the status bar and
 * the cases it refuses. The fixture empties a fixed list of variables and fills in a standard
 * remote caller. A test then changes variables or fields, calls openSession, and reads the outcome
 * from the scripted serial line, the console, the log or the door itself. Tables of cases either
 * build a new door per case or reuse one, whose leftovers must then be put back where they could
 * pass for a result. The closing test calls readPortSettings directly with a fake environment.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "fakes/fake_environment.h"
#include "fakes/fake_host.h"
#include "fakes/scoped_env.h"
#include "records/caller_session.h"
#include "records/door_error.h"
#include "records/startup_failure.h"
#include "host/absolute_path.h"
#include "session/port_setup.h"

namespace {

// Only these names are cleared, saved and restored by the fixture. A test that sets another one,
// such as ZANDROFT_COM2, has to remove it itself.
const char* const variables[] = {"WCPORTID", "WCIRQID", "COMBASE", "ZANDROFT_LINE"};

// openSession reads the process environment: each test sets its own and gets the old one back.
class OpenSession : public ::testing::Test {
protected:
    // Leaves every test with none of the listed variables set and with a remote caller whose
    // fields are all valid, so a test only states what it changes.
    void SetUp() override {
        for (const char* name : variables) {
            // The value is copied into saved_ before unsetenv, because the pointer from getenv may
            // not outlive a change to the environment. A variable that was not set gets no entry,
            // which keeps it apart from one that was set but empty.
            if (const char* value = std::getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
        // The bar shows this time as 14:03:27, so the expected texts depend on it.
        t.clock.set(14, 3, 27);
        CallerSession& caller = t.door.caller;
        caller.connectionType = Connection::remote;
        caller.portName = "COM2";
        // The connect rate and the port speed differ on purpose. 2400 belongs in the bar and the
        // log's speed, 19200 in the open call, so a mix-up of the two fields shows.
        caller.baudRate = "2400";
        caller.portSpeed = "19200";
        caller.dataBits = 8;
        caller.parity = 0;
        caller.fullName = "ANNE TESTER";
        caller.authorizedUntil = "14:33";
        caller.securityLevel = 10;
    }
    // Clears first and restores second: a variable that only the test had set would otherwise
    // survive, since saved_ has no entry to overwrite it.
    void TearDown() override {
        clearEnvironment();
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    static void clearEnvironment() {
        for (const char* name : variables) unsetenv(name);
    }
    // Adds to what is already set and overwrites equal names, but removes nothing. Loops over
    // cases therefore call clearEnvironment first, or a variable of the previous case would still
    // count.
    static void setEnvironment(const std::map<std::string, std::string>& vars) {
        for (const auto& [name, value] : vars) setenv(name.c_str(), value.c_str(), 1);
    }
    // The cells from a column on, blanks included.
    std::string at(int row, int col, std::size_t length) const {
        std::string text;
        // Columns count from 1 and reading stops at the right edge, so the text can be shorter
        // than asked for. at(24, 40, 31) reads columns 40 to 70.
        for (int c = col; c < col + static_cast<int>(length) && c <= Console::cols; ++c)
            text.push_back(static_cast<char>(t.door.console.cell(row, c).ch));
        return text;
    }

    // GoogleTest builds a new fixture for each test, so this door is fresh per test but shared by
    // all cases of a loop inside one.
    TestDoor t;

private:
    // Holds only the variables that existed before the test, with their old values.
    std::map<std::string, std::string> saved_;
};

// Each case gives the variables and settings on one side and the complete open call on the other,
// so a value that lands in the wrong argument is caught as well as a wrongly read number.
TEST_F(OpenSession, PassesTheOneComOpenItsArguments) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> vars;
        std::string portSpeed = "19200";
        bool fossil = false;
        std::int16_t dataBits = 8, parity = 0, flowControl = 0;
        // The values stand in the order port, IRQ, data bits, parity, stop bits, speed, flow
        // control, FOSSIL flag. In the FOSSIL case, {2, 3, 8, 0, 0, 0, 2, 1} is port 2, IRQ 3, 8
        // data bits, speed 0, flow control 2, flag 1.
        ScriptedSerial::OpenCall expected{};
        // False only for port 0, where nothing is opened and there is no carrier to watch.
        bool armed = true;
    };
    // A positive COMBASE replaces the port number: &H2F8 is 2*256 + 15*16 + 8 = 760. Reading stops
    // at the first character that does not fit, so 2F8 gives 2, while 0x2F8 gives 0 and leaves
    // WCPORTID in force. Blanks do not stop it: "1 0" is 10. A half goes to the even neighbour, so
    // 2400.5 becomes 2400.
    const Case cases[] = {
        {"COM2 on IRQ 3", {{"WCPORTID", "2"}, {"WCIRQID", "3"}}, "19200", false, 8, 0, 0, {2, 3, 8, 0, 0, 19200, 0, 0}},
        {"no WCIRQID reads as 0", {{"WCPORTID", "2"}}, "19200", false, 8, 0, 0, {2, 0, 8, 0, 0, 19200, 0, 0}},
        {"COMBASE=&H2F8 is the address", {{"WCPORTID", "1"}, {"WCIRQID", "5"}, {"COMBASE", "&H2F8"}}, "19200", false,
         8, 0, 0, {760, 5, 8, 0, 0, 19200, 0, 0}},
        {"COMBASE=760 the same", {{"WCIRQID", "5"}, {"COMBASE", "760"}}, "19200", false, 8, 0, 0,
         {760, 5, 8, 0, 0, 19200, 0, 0}},
        {"COMBASE=2F8 reads as 2", {{"WCPORTID", "1"}, {"COMBASE", "2F8"}}, "19200", false, 8, 0, 0,
         {2, 0, 8, 0, 0, 19200, 0, 0}},
        {"COMBASE=0x2F8 reads as 0, ignored", {{"WCPORTID", "1"}, {"COMBASE", "0x2F8"}}, "19200", false, 8, 0, 0,
         {1, 0, 8, 0, 0, 19200, 0, 0}},
        {"COMBASE=0 ignored", {{"WCPORTID", "3"}, {"COMBASE", "0"}}, "19200", false, 8, 0, 0,
         {3, 0, 8, 0, 0, 19200, 0, 0}},
        {"a negative COMBASE ignored", {{"WCPORTID", "3"}, {"COMBASE", "-760"}}, "19200", false, 8, 0, 0,
         {3, 0, 8, 0, 0, 19200, 0, 0}},
        {"a negative COMBASE beyond 16 bits ignored too", {{"WCPORTID", "3"}, {"COMBASE", "-99999"}}, "19200", false,
         8, 0, 0, {3, 0, 8, 0, 0, 19200, 0, 0}},
        {"blanks in a number are skipped", {{"WCPORTID", " 4"}, {"WCIRQID", "1 0"}}, "19200", false, 8, 0, 0,
         {4, 10, 8, 0, 0, 19200, 0, 0}},
        {"FOSSIL: speed 0", {{"WCPORTID", "2"}, {"WCIRQID", "3"}}, "19200", true, 8, 0, 2,
         {2, 3, 8, 0, 0, 0, 2, 1}},
        {"an empty speed keeps the UART's", {{"WCPORTID", "1"}}, "", false, 8, 0, 0, {1, 0, 8, 0, 0, 0, 0, 0}},
        {"a speed that is no number", {{"WCPORTID", "1"}}, "fast", false, 8, 0, 0, {1, 0, 8, 0, 0, 0, 0, 0}},
        {"a 32-bit speed", {{"WCPORTID", "1"}}, "115200", false, 8, 0, 0, {1, 0, 8, 0, 0, 115200, 0, 0}},
        {"a speed rounded halves to even", {{"WCPORTID", "1"}}, "2400.5", false, 8, 0, 0,
         {1, 0, 8, 0, 0, 2400, 0, 0}},
        {"7 data bits, even parity, both flow controls", {{"WCPORTID", "1"}}, "2400", false, 7, 2, 3,
         {1, 0, 7, 2, 0, 2400, 3, 0}},
        {"port 0: comOpen opens nothing", {{"WCIRQID", "4"}}, "2400", false, 8, 0, 0, {0, 4, 8, 0, 0, 2400, 0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEnvironment();
        // A new serial line sets openCalls back to 0; without that the count of 1 below would hold
        // for the first case only.
        t.serial = ScriptedSerial{};
        // Earlier cases leave the flag true, which would hide whether the port 0 case armed the
        // handler.
        t.door.carrierHandlerArmed = false;
        setEnvironment(c.vars);
        t.door.caller.portSpeed = c.portSpeed;
        t.door.caller.dataBits = c.dataBits;
        t.door.caller.parity = c.parity;
        t.door.config.useFossil = c.fossil;
        t.door.config.flowControl = c.flowControl;
        openSession(t.door);
        // Stops the test here if there was no open, since lastOpen would then describe no call of
        // this case.
        ASSERT_EQ(t.serial.openCalls, 1);
        const ScriptedSerial::OpenCall& got = t.serial.lastOpen;
        const ScriptedSerial::OpenCall& want = c.expected;
        EXPECT_EQ(got.port, want.port);
        EXPECT_EQ(got.irq, want.irq);
        EXPECT_EQ(got.dataBits, want.dataBits);
        EXPECT_EQ(got.parity, want.parity);
        EXPECT_EQ(got.stopBits, want.stopBits);
        EXPECT_EQ(got.speed, want.speed);
        EXPECT_EQ(got.flowControl, want.flowControl);
        EXPECT_EQ(got.fossil, want.fossil);
        // The terminal keeps the same number that was opened, which is the address 760 when
        // COMBASE gave one, not the COM number.
        EXPECT_EQ(t.door.term.commPort, want.port);
        EXPECT_EQ(t.door.carrierHandlerArmed, c.armed);
        EXPECT_NE(t.door.startup.failure, StartupFailure::fossilFailed);
    }
}

// The three port variables are all valid here, so it is the connection type alone that keeps the
// port shut and puts LOCAL MODE in the bar.
TEST_F(OpenSession, ALocalSessionOpensNoPort) {
    setEnvironment({{"WCPORTID", "2"}, {"WCIRQID", "3"}, {"COMBASE", "760"}});
    t.door.caller.connectionType = Connection::local;
    openSession(t.door);
    EXPECT_EQ(t.serial.openCalls, 0);
    EXPECT_EQ(t.door.term.commPort, 0);
    EXPECT_FALSE(t.door.carrierHandlerArmed);
    EXPECT_EQ(at(24, 40, 31), "LOCAL MODE entered at 14:03:27 ");
}

// The driver's answer decides: 1954h is a driver, anything else is none. With no port the kit
// leaves the IRQ as WCIRQID gave it, so only 6484 passes.
TEST_F(OpenSession, FossilFailsUnlessTheDriverAnswers) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> vars;
        std::int16_t answer;
        bool failed;
    };
    // 0x1954 is 6484 in decimal, which links the first case to the last. The two cases without a
    // port carry an answer that points the other way: a good one that still fails with IRQ 3, and
    // 0 that still passes with IRQ 6484. So the scripted answer is shown to have no part in them.
    const Case cases[] = {
        {"the driver answers", {{"WCPORTID", "2"}, {"WCIRQID", "3"}}, 0x1954, false},
        {"no driver", {{"WCPORTID", "2"}, {"WCIRQID", "3"}}, 0, true},
        {"no port, IRQ 3", {{"WCIRQID", "3"}}, 0x1954, true},
        {"no port, IRQ 6484", {{"WCIRQID", "6484"}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEnvironment();
        t.serial = ScriptedSerial{};
        t.serial.fossilAnswer = c.answer;
        // The failure, the handler flag and the screen of one case would otherwise be read as the
        // result of the next. A bar left by the first case, for instance, would make row 24 look
        // drawn in the failing second one.
        t.door.startup = StartupState{};
        t.door.carrierHandlerArmed = false;
        t.door.console = Console{};
        setEnvironment(c.vars);
        t.door.config.useFossil = true;
        openSession(t.door);
        EXPECT_EQ(t.door.startup.failure == StartupFailure::fossilFailed, c.failed);
        // Passing the check is not enough: the case with IRQ 6484 succeeds with port 0 and arms
        // nothing.
        EXPECT_EQ(t.door.carrierHandlerArmed, !c.failed && t.door.term.commPort > 0);
        // After a failure nothing more happens: no bar, no scroll area.
        EXPECT_EQ(t.row(24).empty(), c.failed);
        // 25 is the full screen of a new console; 23 keeps rows 24 and 25 out of the scrolling for
        // the bar.
        EXPECT_EQ(t.door.console.scrollBottom(), c.failed ? 25 : 23);
    }
}

// The notices stay in view only when a FOSSIL failure returns before the screen is cleared.
TEST_F(OpenSession, MissingVariablesAreToldOnTheLocalScreen) {
    // With no variables the port and the IRQ both read as 0, and 0 is not 6484, so the FOSSIL
    // check fails and the notices can still be read from the screen. A missing COMBASE gets no
    // notice.
    t.door.config.useFossil = true;
    openSession(t.door);
    ASSERT_EQ(t.door.startup.failure, StartupFailure::fossilFailed);
    EXPECT_EQ(t.screen(), "\nEnvironment variable WCPORTID is missing - SEE DOC\n\n"
                          "\nEnvironment variable WCIRQID is missing - SEE DOC");
    EXPECT_EQ(t.serial.sent, "") << "nothing reaches the caller";

    // A second door starts with an empty screen, so the notices above cannot mix with its own. IRQ
    // 4 makes the FOSSIL check fail again.
    TestDoor other;
    other.door.caller.connectionType = Connection::remote;
    setenv("WCPORTID", "", 1);
    setenv("WCIRQID", "4", 1);
    other.door.config.useFossil = true;
    openSession(other.door);
    EXPECT_EQ(other.screen(), "\nEnvironment variable WCPORTID is missing - SEE DOC") << "empty counts as missing";
}

TEST_F(OpenSession, TheLogIsToldWhoCameOnWhatLine) {
    // Common tail of all the expected lines. The speed in it is the connect rate; the port speed
    // appears only in the middle part of the COM2 case.
    const std::string rest = ", speed 2400, 30 minutes left (authorized until 14:33), page length 23, colour off";
    const std::string start = "session start: " + currentDirectory() + "/DOOR.SYS read";
    struct Case {
        Connection connection;
        std::map<std::string, std::string> vars;
        std::vector<std::string> events;
    };
    // ZANDROFT_COM2 puts a line behind port 2, which the log names in brackets after the port.
    // Without WCPORTID and COMBASE a remote caller is run as a local session, and the log tells of
    // the missing variable before the start line.
    const Case cases[] = {
        {Connection::local, {{"WCPORTID", "2"}, {"WCIRQID", "3"}}, {start + ", caller \"ANNE TESTER\", local" + rest}},
        {Connection::remote, {{"WCPORTID", "2"}, {"WCIRQID", "3"}, {"ZANDROFT_COM2", "stdio"}},
         {start + ", caller \"ANNE TESTER\", remote on COM2 (stdio), port speed \"19200\"" + rest}},
        {Connection::remote, {{"WCIRQID", "3"}},
         {"setting WCPORTID missing: taken as 0",
          start + ", caller \"ANNE TESTER\", remote, but no port is named (WCPORTID, COMBASE): "
          "run as a local session" + rest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.back());
        clearEnvironment();
        setEnvironment(c.vars);
        // The whole list of log lines is compared, so each case needs a door with an empty log.
        TestDoor one;
        one.door.caller = t.door.caller;
        one.door.caller.connectionType = c.connection;
        one.door.caller.minutesLeft = 30;
        one.door.caller.authorizedUntilComputed = true;
        one.door.caller.pageLength = 23;
        one.door.dropFileName = "DOOR.SYS";
        openSession(one.door);
        EXPECT_EQ(one.log.lines, c.events);
    }
    // clearEnvironment and TearDown do not know this name. Left set, it would put stdio behind
    // port 2 in later tests of the same process.
    unsetenv("ZANDROFT_COM2");
}

// A DOOR32.SYS names the host, the alias and the node too, and has no port speed to tell.
TEST_F(OpenSession, TheLogNamesTheHostTheAliasTheNodeAndTheLineOfADoor32Caller) {
    // One end of a real socket pair serves as the caller's descriptor. Its number differs from run
    // to run, so the expected texts are built from it, and both ends stay open until the last case
    // is done.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const std::string fd = std::to_string(pair[1]);
    const std::string start = "session start: " + currentDirectory() + "/DOOR32.SYS read, caller \"ANNE TESTER\", "
                              "alias \"annie\", BBS software \"Host BBS 3.22\", node 3, ";
    const std::string rest = ", speed 38400, 30 minutes left (authorized until 14:33), page length 23, colour off";
    struct Case {
        std::int32_t commType;
        std::map<std::string, std::string> vars;
        std::string line;
    };
    // A caller of comm type 0 is local even with WCPORTID set, but becomes remote once
    // ZANDROFT_LINE names a line. For type 2 the socket is taken with or without the setting, and
    // the wording tells which of the two chose it.
    const Case cases[] = {
        {2, {}, "remote on the socket on descriptor " + fd + " that DOOR32.SYS line 2 names"},
        {2, {{"ZANDROFT_LINE", "fd:door32"}}, "remote on ZANDROFT_LINE=fd:door32 (descriptor " + fd + ", DOOR32.SYS line 2)"},
        {0, {{"ZANDROFT_LINE", "stdio"}}, "remote on ZANDROFT_LINE=stdio"},
        {0, {{"WCPORTID", "2"}, {"WCIRQID", "3"}}, "local"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        clearEnvironment();
        setEnvironment(c.vars);
        TestDoor one;
        one.door.caller = t.door.caller;
        one.door.caller.portSpeed.clear();
        one.door.caller.baudRate = "38400";
        one.door.caller.commType = c.commType;
        one.door.caller.commHandle = pair[1];
        one.door.caller.connectionType = c.commType == 0 ? Connection::local : Connection::hostLine;
        one.door.caller.bbsSoftware = "Host BBS 3.22";
        one.door.caller.alias = "annie";
        one.door.caller.node = "3";
        one.door.caller.minutesLeft = 30;
        one.door.caller.authorizedUntilComputed = true;
        one.door.caller.pageLength = 23;
        one.door.dropFileName = "DOOR32.SYS";
        openSession(one.door);
        // back() on an empty vector is undefined, so the test has to stop first. Only the last
        // line is compared because notices about missing variables may stand before it.
        ASSERT_FALSE(one.log.lines.empty());
        EXPECT_EQ(one.log.lines.back(), start + c.line + rest);
    }
    close(pair[0]);
    close(pair[1]);
}

// Uses a door whose caller was never filled in, not the fixture's caller. Empty texts must appear
// as (none), and a page length of 0 must be explained as a time limit that is not checked.
TEST_F(OpenSession, EmptyDropFileFieldsAreNamedInTheLog) {
    // What an empty drop file, or a FIFO that nobody writes, leaves for the log to tell.
    clearEnvironment();
    TestDoor empty;
    empty.door.caller.connectionType = Connection::local;
    empty.door.dropFileName = "CALLINFO.BBS";
    openSession(empty.door);
    ASSERT_FALSE(empty.log.lines.empty());
    EXPECT_EQ(empty.log.lines.back(), "session start: " + currentDirectory() +
                                          "/CALLINFO.BBS read, caller (none), local, speed (none), no time limit: page "
                                          "length 0, so the time is never checked (authorized until (none)), page "
                                          "length 0, colour off");
}

TEST_F(OpenSession, NumbersBeyondTheirRangeOverflow) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string portSpeed;
        std::string detail;  // what the log is told failed
    };
    // &H10000 is 65536. 32767.5 is rounded before the range check, to the even 32768, and so is
    // one too large. An IRQ of -40000 overflows, whereas a negative COMBASE is ignored whatever
    // its size.
    const Case cases[] = {
        {{{"WCPORTID", "40000"}}, "2400", "WCPORTID=40000: the value does not fit -32768 to 32767"},
        {{{"WCPORTID", "1"}, {"WCIRQID", "-40000"}}, "2400", "WCIRQID=-40000: the value does not fit -32768 to 32767"},
        {{{"WCPORTID", "1"}, {"COMBASE", "&H10000"}}, "2400", "COMBASE=&H10000: the value does not fit -32768 to 32767"},
        {{{"WCPORTID", "1"}, {"COMBASE", "32767.5"}}, "2400", "COMBASE=32767.5: the value does not fit -32768 to 32767"},
        {{{"WCPORTID", "1"}}, "9999999999", "port speed \"9999999999\" of DOOR.SYS: the value does not fit a 32-bit number"},
    };
    // The message for the port speed quotes this name; those for the variables do not.
    t.door.dropFileName = "DOOR.SYS";
    for (const Case& c : cases) {
        clearEnvironment();
        setEnvironment(c.vars);
        t.door.caller.portSpeed = c.portSpeed;
        try {
            openSession(t.door);
            ADD_FAILURE() << "no overflow for speed " << c.portSpeed;
        } catch (const DoorError& error) {
            EXPECT_EQ(error.code, errorCode::overflow);
            EXPECT_EQ(error.detail, c.detail);
        }
        // The serial line is not reset between the cases, so the count must stay 0 through all of
        // them: the numbers are converted before the port is opened.
        EXPECT_EQ(t.serial.openCalls, 0);
        EXPECT_FALSE(t.door.carrierHandlerArmed);
    }
}

// A negative port number names neither a COM port nor an address: the session is refused with a
// notice rather than run on a guess.
TEST_F(OpenSession, ANegativePortIsRefused) {
    setEnvironment({{"WCPORTID", "-2"}, {"WCIRQID", "3"}});
    // Only PortOpenFailed is caught, so any other exception, an overflow for example, fails the
    // test.
    try {
        openSession(t.door);
        ADD_FAILURE() << "a negative port was accepted";
    } catch (const PortOpenFailed& failure) {
        EXPECT_NE(failure.message.find("-2"), std::string::npos) << failure.message;
    }
    EXPECT_EQ(t.serial.openCalls, 0);
    EXPECT_FALSE(t.door.carrierHandlerArmed);

    t.door.caller.connectionType = Connection::local;  // a local session never looks at the port
    openSession(t.door);
    EXPECT_EQ(t.door.term.commPort, 0);
}

// A line the host keeps (a DOOR32.SYS serial line or socket) is not a port the door opens by
// number: a socket on line 2 goes to the kit as the line, anything else is refused before the
// kit is asked, saying what the file gave; a setting names the line instead.
TEST_F(OpenSession, AHostLineIsTheSocketLine2NamesOrRefused) {
    // A valid COM port is on offer throughout, so a host line that fell back to WCPORTID would
    // show up as an open of port 2.
    setEnvironment({{"WCPORTID", "2"}, {"WCIRQID", "3"}});
    t.door.dropFileName = "DOOR32.SYS";
    t.door.caller.connectionType = Connection::hostLine;
    t.door.caller.commType = 1;
    t.door.caller.commHandle = -1;
    try {
        openSession(t.door);
        ADD_FAILURE() << "a host line was opened as a port";
    } catch (const PortOpenFailed& failure) {
        // rfind with position 0 can only match at the start and yields 0 if it does. The message
        // must begin with this text; what follows is left open.
        EXPECT_EQ(failure.message.rfind("comm type 1, handle -1 of DOOR32.SYS: a serial line is taken only where a "
                                        "setting names it; set ZANDROFT_LINE",
                                        0),
                  0u)
            << failure.message;
    }
    EXPECT_EQ(t.serial.openCalls, 0);
    EXPECT_EQ(t.door.term.commPort, 0);
    EXPECT_FALSE(t.door.carrierHandlerArmed);

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    t.door.caller.commType = 2;
    t.door.caller.commHandle = pair[1];
    openSession(t.door);
    ASSERT_EQ(t.serial.openCalls, 1);
    EXPECT_EQ(t.serial.lastOpen.port, 1) << "a line of its own, marked open";
    EXPECT_EQ(t.serial.lastOpen.handedLine, pair[1]);
    EXPECT_TRUE(t.serial.lastOpen.onHandedLine);
    EXPECT_TRUE(t.door.carrierHandlerArmed);

    // WCPORTID and WCIRQID stay set, since nothing is cleared here. The setting wins over both
    // them and the socket, though the descriptor is still passed along.
    setEnvironment({{"ZANDROFT_LINE", "stdio"}});  // the sysop names it: the session is on that line
    openSession(t.door);
    // One open for the socket and one for stdio; the refused line added none.
    EXPECT_EQ(t.serial.openCalls, 2);
    EXPECT_FALSE(t.serial.lastOpen.onHandedLine);
    EXPECT_EQ(t.serial.lastOpen.handedLine, pair[1]) << "what fd:door32 would stand for";
    close(pair[0]);
    close(pair[1]);
}

TEST_F(OpenSession, DrawsTheStatusBarOnRows24And25) {
    setEnvironment({{"WCPORTID", "2"}, {"WCIRQID", "3"}});
    // Puts text on the screen beforehand, so that the empty screen expected below proves the
    // clearing.
    t.door.console.write("left over from before");
    openSession(t.door);
    const Console& console = t.door.console;
    EXPECT_EQ(t.screen(), "") << "the screen is cleared first";
    // The port text starts in column 40: four blanks, eight letters and 27 blanks come before it.
    // The security level starts in column 55 of row 25.
    EXPECT_EQ(t.row(24), "    Zandroft                           COM2 at 2400 entered at 14:03:27");
    EXPECT_EQ(t.row(25), "    ANNE TESTER authorized until 14:33                Security:  10");
    EXPECT_EQ(at(25, 55, 15), "Security:  10  ");
    for (int row : {24, 25}) {
        for (int col = 1; col <= 80; ++col) {
            const Cell& cell = console.cell(row, col);
            // The bar is black on light grey in columns 1 to 78; the last two columns keep the
            // normal colours.
            const bool bar = col <= 78;
            EXPECT_EQ(cell.fg, bar ? 0 : 7) << row << "," << col;
            EXPECT_EQ(cell.bg, bar ? 7 : 0) << row << "," << col;
        }
    }
    // The colours must be back to normal after the drawing, or the door's next output would appear
    // in those of the bar.
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
    EXPECT_EQ(console.scrollTop(), 1);
    EXPECT_EQ(console.scrollBottom(), 23);
    EXPECT_EQ(t.serial.sent, "") << "the bar is the sysop's only";
}

TEST_F(OpenSession, TheBarShowsPortOrLocalModeTimeAndSecurity) {
    struct Case {
        const char* what;
        Connection connectionType;
        std::int32_t securityLevel;
        int hour, minute, second;
        std::string row24, security;
    };
    // A level that is not negative has a blank where the minus sign would stand: two blanks before
    // 10 and 0, but one before -1. Hours, minutes and seconds have two digits each, as in
    // 09:05:07.
    const Case cases[] = {
        {"remote", Connection::remote, 10, 14, 3, 27, "COM2 at 2400 entered at 14:03:27", "Security:  10 "},
        {"local", Connection::local, 10, 9, 5, 7, "LOCAL MODE entered at 09:05:07", "Security:  10 "},
        {"negative level", Connection::remote, -1, 0, 0, 0, "COM2 at 2400 entered at 00:00:00", "Security: -1 "},
        {"level 0", Connection::remote, 0, 23, 59, 59, "COM2 at 2400 entered at 23:59:59", "Security:  0 "},
        {"a large level", Connection::remote, 100000, 12, 0, 0, "COM2 at 2400 entered at 12:00:00", "Security:  100000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEnvironment();
        setEnvironment({{"WCPORTID", "2"}});
        t.door.caller.connectionType = c.connectionType;
        t.door.caller.securityLevel = c.securityLevel;
        t.clock.set(c.hour, c.minute, c.second);
        // Starts from a blank console, so that cells after a shorter text cannot hold the end of a
        // longer one from the case before.
        t.door.console = Console{};
        openSession(t.door);
        // Reads one cell more than the text, which catches anything drawn directly behind it.
        EXPECT_EQ(at(24, 40, c.row24.size() + 1), c.row24 + " ");
        EXPECT_EQ(at(25, 55, c.security.size() + 1), c.security + " ");
        EXPECT_EQ(t.row(24).find("19200"), std::string::npos) << "the connect rate, never the port speed";
    }
}

// DOOR32.SYS has no port name: the bar names the line the door took, by the file or the
// setting; a DOOR.SYS keeps its own port name whatever line the setting names.
TEST_F(OpenSession, TheBarNamesTheLineOfADoor32Caller) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const std::string fd = std::to_string(pair[1]);
    struct Case {
        std::string dropFile;
        std::int32_t commType;
        std::map<std::string, std::string> vars;
        std::string row24;
    };
    // A setting is shortened to its kind (stdio, tcp, unix, tty), but a descriptor keeps its
    // number, as in fd6. Comm type 1 is accepted here because the setting names a line, and
    // WCPORTID alone leaves a type 0 caller in LOCAL MODE.
    const Case cases[] = {
        {"DOOR32.SYS", 2, {}, "fd" + fd + " at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 2, {{"ZANDROFT_LINE", "fd:door32"}}, "fd" + fd + " at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 0, {{"ZANDROFT_LINE", "fd:6"}}, "fd6 at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 0, {{"ZANDROFT_LINE", "stdio"}}, "stdio at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 2, {{"ZANDROFT_LINE", "tcp:127.0.0.1:2323"}}, "tcp at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 0, {{"ZANDROFT_LINE", "unix:/run/host/door.sock"}}, "unix at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 1, {{"ZANDROFT_LINE", "/dev/ttyUSB0"}}, "tty at 38400 entered at 14:03:27"},
        {"DOOR32.SYS", 0, {{"WCPORTID", "2"}}, "LOCAL MODE entered at 14:03:27"},
        {"DOOR.SYS", 0, {{"ZANDROFT_LINE", "tcp:127.0.0.1:2323"}}, "COM2 at 38400 entered at 14:03:27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row24);
        clearEnvironment();
        setEnvironment(c.vars);
        TestDoor one;
        one.clock.set(14, 3, 27);
        one.door.caller = t.door.caller;
        one.door.caller.baudRate = "38400";
        one.door.caller.commType = c.commType;
        one.door.caller.commHandle = pair[1];
        const bool door32 = c.dropFile == "DOOR32.SYS";
        if (door32) {
            one.door.caller.portName.clear();  // as the reader leaves it: the file has none
            // Sets the connection type that goes with the comm type. The DOOR.SYS case skips this
            // block and so keeps the fixture's remote connection and the name COM2.
            one.door.caller.connectionType = c.commType == 0 ? Connection::local : Connection::hostLine;
        }
        one.door.dropFileName = c.dropFile;
        openSession(one.door);
        EXPECT_EQ(one.row(24), "    Zandroft                           " + c.row24);
    }
    close(pair[0]);
    close(pair[1]);
}

TEST_F(OpenSession, ControlBytesInTheFieldsShowAsGlyphsAndMoveNoRow) {
    // A drop file with stray line ends and control bytes, and a name too long for the row.
    struct Case {
        const char* what;
        Connection connectionType;
        std::string fullName, baudRate, authorizedUntil;
        std::string row24, row25;
    };
    // Longer than the 80 columns of a row, so it would run on into the next one if it were not
    // cut.
    const std::string longName(90, 'N');
    // Name and time share the 50 cells from column 5 to 54. " authorized until 14:33" takes 23,
    // which leaves 27 for the name: 27 letters just fit and longer names are cut there. With 60
    // digits of time the name gets nothing, and 50 - 18 = 32 digits remain. A control byte takes
    // one cell like a letter, so the name with the line break needs 14 blanks of filling.
    const Case cases[] = {
        {"local, a line break in the name", Connection::local, "ANNE\r\nTESTER", "2400", "14:33\r",
         "    Zandroft                           LOCAL MODE entered at 14:03:27",
         "    ANNE\r\nTESTER authorized until 14:33\r" + std::string(14, ' ') + "Security:  10"},
        {"remote, control bytes in the rate", Connection::remote, "ANNE TESTER", "2400\n\f\a", "14:33",
         "    Zandroft                           COM2 at 2400\n\f\a entered at 14:03:27",
         "    ANNE TESTER authorized until 14:33                Security:  10"},
        {"a name past column 80", Connection::local, longName, "2400", "14:33",
         "    Zandroft                           LOCAL MODE entered at 14:03:27",
         "    " + longName.substr(0, 27) + " authorized until 14:33Security:  10"},
        {"a name that would reach the security level", Connection::local, "ANNE " + std::string(41, 'B'), "2400", "14:33",
         "    Zandroft                           LOCAL MODE entered at 14:03:27",
         "    ANNE " + std::string(22, 'B') + " authorized until 14:33Security:  10"},
        {"a name that just fits", Connection::local, std::string(27, 'N'), "2400", "14:33",
         "    Zandroft                           LOCAL MODE entered at 14:03:27",
         "    " + std::string(27, 'N') + " authorized until 14:33Security:  10"},
        {"a time as long as the row", Connection::local, "ANNE TESTER", "2400", std::string(60, '9'),
         "    Zandroft                           LOCAL MODE entered at 14:03:27",
         "     authorized until " + std::string(32, '9') + "Security:  10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearEnvironment();
        setEnvironment({{"WCPORTID", "2"}});
        TestDoor fresh;
        fresh.clock.set(14, 3, 27);
        fresh.door.caller = t.door.caller;
        CallerSession& caller = fresh.door.caller;
        caller.connectionType = c.connectionType;
        caller.fullName = c.fullName;
        caller.baudRate = c.baudRate;
        caller.authorizedUntil = c.authorizedUntil;
        openSession(fresh.door);
        EXPECT_EQ(fresh.row(24), c.row24);
        EXPECT_EQ(fresh.row(25), c.row25);
        EXPECT_EQ(fresh.screen(), "") << "rows 1 to 23 untouched";
        // The rate in the second case contains a bell character, which must be stored as a cell
        // and not sounded.
        EXPECT_EQ(fresh.door.console.bells(), 0u);
        EXPECT_EQ(fresh.serial.sent, "");
    }
}

TEST(PortSettings, AreReadFromTheEnvironmentTheHostGives) {
    // Differs from the 2 in the fake environment, so a read from the process would be noticed.
    ScopedEnv processPort("WCPORTID", "4");  // the process's own is not looked at
    const FakeEnvironment env({{"WCPORTID", "2"}, {"COMBASE", "&H2F8"}});
    const PortSettings settings = readPortSettings(env);
    EXPECT_EQ(settings.portId, "2");
    EXPECT_EQ(settings.irqId, "") << "unset reads as empty";
    // The settings are the raw texts; turning &H2F8 into a number is left to a later step.
    EXPECT_EQ(settings.comBase, "&H2F8");
}

}  // namespace
