// Signals as the flow sees them: flags handed in through Host, raised here without a signal.
#include "terminal/interrupts.h"

#include <gtest/gtest.h>

#include <csignal>

#include "fakes/fake_host.h"
#include "records/door_error.h"
#include "records/signal_flags.h"
#include "terminal/wait_seconds.h"

namespace {

struct RaisedFlags {
    volatile std::sig_atomic_t hangup = 0;
    volatile std::sig_atomic_t terminate = 0;
    volatile std::sig_atomic_t first = 0;
    // Hands out the addresses of the flags, not their values, so this object must outlive the door
    // that is given them.
    SignalFlags flags() const { return {&hangup, &terminate, &first}; }
};

TEST(Interrupts, EndTheSessionAsTheSignalAndThePortSay) {
    struct Case {
        const char* what;
        bool hangup, terminate, portArmed, ending;
        bool interrupted;
    };
    const Case cases[] = {
        {"no signal", false, false, false, false, false},
        {"a terminate signal", false, true, false, false, true},
        {"a terminate signal with a port", false, true, true, false, true},
        {"a hang-up without a port: the terminal is gone", true, false, false, false, true},
        {"a hang-up with a port is the kit's carrier loss", true, false, true, false, false},
        {"nothing changes while the session ends", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDoor t;
        RaisedFlags raised;
        raised.hangup = c.hangup ? 1 : 0;
        raised.terminate = c.terminate ? 1 : 0;
        // The flags can be handed in only through Host, so a second door is built on the fakes of
        // t and t.door stays unused.
        Door door{Host{t.clock, t.keyboard, t.view, t.serial, t.log, emptyEnvironment(), raised.flags()}};
        door.carrierHandlerArmed = c.portArmed;
        door.ending = c.ending;
        // This looks at the flags alone. It stays true with an armed port or an ending session,
        // where checkInterrupt lets the same flags pass without throwing.
        EXPECT_EQ(sessionSignalled(door), c.hangup || c.terminate);
        if (c.interrupted) {
            EXPECT_THROW(checkInterrupt(door), SessionInterrupted);
        } else {
            EXPECT_NO_THROW(checkInterrupt(door));
        }
    }
}

TEST(Interrupts, ARaisedFlagEndsAPauseAtOnce) {
    TestDoor t;
    RaisedFlags raised;
    // Raised before either pause starts. Both must notice it before their first sleep and return
    // normally, leaving the throw to checkInterrupt; nine seconds in all would otherwise show up
    // in slept.
    raised.terminate = 1;
    Door door{Host{t.clock, t.keyboard, t.view, t.serial, t.log, emptyEnvironment(), raised.flags()}};
    waitSeconds(door, 5);
    pauseOnClock(door, std::chrono::seconds(4));
    EXPECT_EQ(t.clock.slept, std::chrono::milliseconds(0));
}

}  // namespace
