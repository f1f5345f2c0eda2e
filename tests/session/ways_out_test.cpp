#include "session/ways_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "records/startup_failure.h"
#include "terminal/output.h"

namespace {

using std::chrono::milliseconds;

const std::string green = "\x1b[1;32;40m";
const std::string yellow = "\x1b[1;33;40m";
const std::string closingLine = "  Returning to main menu.";
// What a caller without colour receives from endSession.
const std::string closingBytes = "\r\n" + closingLine + "\r\n\r\n";

// Half a second into the minute, so that a wait of n second changes sleeps n - 0.5 seconds.
void startMidSecond(TestDoor& t) { t.clock.set(12, 0, 0, 500'000'000); }

// The session was left in order: scrolling over the whole screen, plain colours, drawn.
void expectScreenGivenBack(const TestDoor& t) {
    EXPECT_EQ(t.door.console.scrollTop(), 1);
    EXPECT_EQ(t.door.console.scrollBottom(), 25);
    EXPECT_EQ(t.door.console.foreground(), 7);
    EXPECT_EQ(t.door.console.background(), 0);
    EXPECT_GE(t.view.flushes, 1);
}

TEST(ReportFatal, ShowsTheMessageOfTheLastFlagSetLocallyOnly) {
    using enum StartupFailure;
    struct Case {
        std::vector<StartupFailure> set;  // one after the other
        std::string message;
    } cases[] = {
        {{configMissing}, " Unable to locate configuration file."},
        {{configBadFormat}, " Configuration file in wrong format."},
        {{dropFileMissing}, " Unable to locate DOOR.SYS file."},
        {{fossilFailed}, " Unable to initialize FOSSIL port."},
        {{configMissing, configBadFormat}, " Configuration file in wrong format."},
        {{configMissing, dropFileMissing, fossilFailed}, " Unable to initialize FOSSIL port."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TestDoor t;
        for (StartupFailure failure : c.set) t.door.startup.failure = failure;
        EXPECT_EQ(reportFatal(t.door), 0);
        // A line end, then the message between empty lines, then the closing line.
        EXPECT_EQ(t.screen(), "\n\n" + c.message + "\n\n\n" + closingLine);
        EXPECT_EQ(t.door.console.cell(6, 3).fg, 7);  // no colour before the drop file is read
        EXPECT_EQ(t.serial.sent, "");
        EXPECT_FALSE(t.serial.closed);
        EXPECT_EQ(t.clock.sleeps, 0);
        expectScreenGivenBack(t);
    }
}

TEST(OnCarrierLost, ClosesThePortAndEndsLocallyWithoutWaiting) {
    TestDoor t;
    t.makeRemote(true);
    t.serial.carrier = false;
    EXPECT_EQ(onCarrierLost(t.door), 0);
    EXPECT_TRUE(t.serial.closed);
    EXPECT_EQ(t.door.term.commPort, 0);
    EXPECT_EQ(t.screen(), "\n Carrier lost ... returning to main menu.\n\n\n" + closingLine);
    EXPECT_EQ(t.serial.sent, "");
    EXPECT_EQ(t.clock.sleeps, 0);
    expectScreenGivenBack(t);
}

TEST(OnCarrierLost, LocalSessionHasNoPortToClose) {
    TestDoor t;
    EXPECT_EQ(onCarrierLost(t.door), 0);
    EXPECT_FALSE(t.serial.closed);
    EXPECT_EQ(t.clock.sleeps, 0);
}

TEST(OnTimeExpired, ColourCallerGetsTheNoticeInYellowThenTheClosingLineInGreen) {
    TestDoor t;
    t.makeRemote(true);
    t.door.caller.firstName = "MARY";
    startMidSecond(t);
    const std::string notice = " Sorry, MARY - your time has expired for this call.";

    EXPECT_EQ(onTimeExpired(t.door), 0);
    EXPECT_EQ(t.serial.sent, "\r\n" + yellow + notice + "\r\n" + "\r\n" + green + closingLine + "\r\n\r\n");
    EXPECT_EQ(t.screen(), "\n" + notice + "\n\n" + closingLine);
    EXPECT_EQ(t.door.console.cell(2, 2).fg, 14);
    EXPECT_EQ(t.door.console.cell(4, 3).fg, 10);
    EXPECT_EQ(t.clock.slept, milliseconds(1500));  // two second changes before the close
    EXPECT_TRUE(t.serial.closed);
    EXPECT_EQ(t.door.term.commPort, 0);
    expectScreenGivenBack(t);
}

TEST(OnTimeExpired, CarrierLostDuringTheNoticeEndsInTheCarrierLossPath) {
    TestDoor t;
    t.makeRemote(false);
    t.door.caller.firstName = "MARY";
    t.serial.dropCarrierAfterSent = 5;  // the notice's first line end, then three bytes of it
    EXPECT_EQ(onTimeExpired(t.door), 0);
    EXPECT_EQ(t.serial.sent, "\r\n So");
    EXPECT_TRUE(t.serial.closed);
    EXPECT_EQ(t.clock.sleeps, 0);
    // The notice never reached the local screen: putText stops before its local half.
    EXPECT_EQ(t.screen(), "\n\n Carrier lost ... returning to main menu.\n\n\n" + closingLine);
}

TEST(OnError, ShowsTheCodeWithItsBlanksOnTheLocalScreenOnly) {
    struct Case {
        std::int16_t code;
        std::string line;
    } cases[] = {
        {53, "Error type: 53  has occurred."},
        {6, "Error type: 6  has occurred."},
        {0, "Error type: 0  has occurred."},
        {-1, "Error type:-1  has occurred."},
        {32767, "Error type: 32767  has occurred."},
        {-32768, "Error type:-32768  has occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestDoor t;
        EXPECT_EQ(onError(t.door, c.code), 0);
        EXPECT_EQ(t.row(1), c.line);
        EXPECT_EQ(t.serial.sent, "");
    }
}

TEST(OnError, WaitsThreeSecondsEvenInALocalSession) {
    TestDoor t;
    startMidSecond(t);
    EXPECT_EQ(onError(t.door, 57), 0);
    EXPECT_EQ(t.clock.slept, milliseconds(2500));
    EXPECT_EQ(t.screen(), "Error type: 57  has occurred.\n\n" + closingLine);
    EXPECT_FALSE(t.serial.closed);
    expectScreenGivenBack(t);
}

TEST(OnError, RemoteSessionWaitsAgainBeforeClosingThePort) {
    TestDoor t;
    t.makeRemote(false);
    startMidSecond(t);
    EXPECT_EQ(onError(t.door, 62), 0);
    EXPECT_EQ(t.serial.sent, closingBytes);  // the error line is the sysop's only
    EXPECT_EQ(t.clock.slept, milliseconds(4500));  // three changes, then two more
    EXPECT_TRUE(t.serial.closed);
}

TEST(OnError, CarrierLostDuringTheClosingLinesSkipsTheSecondWait) {
    TestDoor t;
    t.makeRemote(false);
    startMidSecond(t);
    t.serial.carrier = false;
    EXPECT_EQ(onError(t.door, 53), 0);
    EXPECT_EQ(t.clock.slept, milliseconds(2500));
    EXPECT_TRUE(t.serial.closed);
    EXPECT_EQ(t.screen(), "Error type: 53  has occurred.\n\n Carrier lost ... returning to main menu.\n\n\n" + closingLine);
}

TEST(EndSession, LocalSessionEndsAtOnceAndLeavesTheStatusRows) {
    TestDoor t;
    t.door.console.placeCursor(24, 5);
    t.door.console.write("Zandroft");
    t.door.console.restrictScrolling(1, 23);
    t.door.console.placeCursor(1, 1);
    t.door.console.setColour(14, 0);

    EXPECT_EQ(endSession(t.door), 0);
    EXPECT_TRUE(t.door.ending);
    EXPECT_EQ(t.screen(), "\n" + closingLine);
    EXPECT_EQ(t.door.console.cell(2, 3).fg, 7);  // colour off: setGreen gives light grey
    EXPECT_EQ(t.row(24), "    Zandroft");
    EXPECT_EQ(t.clock.sleeps, 0);
    EXPECT_EQ(t.serial.sent, "");
    EXPECT_FALSE(t.serial.closed);
    expectScreenGivenBack(t);
}

TEST(EndSession, RemoteSessionSendsTheClosingLinesWaitsAndClosesThePort) {
    // No paging prompt among the closing lines, not even for a page shorter than they are or for
    // a negative length that prompts at every line end: the keyboard script is empty, so a prompt
    // would throw, and one left to a caller who has gone would wait for ever.
    struct Page {
        std::int32_t length;
        std::int16_t linesPending;
    };
    for (const Page page : {Page{3, 50}, Page{1, 0}, Page{2, 0}, Page{-1, 0}}) {
        TestDoor t;
        t.makeRemote(true);
        startMidSecond(t);
        t.door.caller.pageLength = page.length;
        t.door.term.lineCount = page.linesPending;

        EXPECT_EQ(endSession(t.door), 0);
        EXPECT_EQ(t.serial.sent, "\r\n" + green + closingLine + "\r\n\r\n") << "page length " << page.length;
        EXPECT_EQ(t.door.console.cell(2, 3).fg, 10);
        EXPECT_EQ(t.clock.slept, milliseconds(1500));
        EXPECT_TRUE(t.serial.closed);
        EXPECT_EQ(t.door.term.commPort, 0);
        EXPECT_FALSE(t.door.carrierHandlerArmed);
        expectScreenGivenBack(t);
    }
}

TEST(EndSession, CarrierLostDuringTheClosingLinesEndsLocallyOnce) {
    TestDoor t;
    t.makeRemote(true);
    t.serial.dropCarrierAfterSent = 2;  // after the first line end
    EXPECT_EQ(endSession(t.door), 0);
    EXPECT_EQ(t.serial.sent, "\r\n");
    EXPECT_TRUE(t.serial.closed);
    EXPECT_EQ(t.door.term.commPort, 0);
    EXPECT_EQ(t.clock.sleeps, 0);
    EXPECT_EQ(t.screen(), "\n\n Carrier lost ... returning to main menu.\n\n\n" + closingLine);
    expectScreenGivenBack(t);
}

}  // namespace
