#include "terminal/look_up.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fakes/fake_host.h"
#include "records/door_error.h"

using namespace std::chrono_literals;

namespace {

// The carrier is looked at once 64 KiB of input has been counted, or once 50 ms have passed,
// whichever comes first; between those the look costs no kit call.
TEST(LookUp, LooksAtTheCarrierEvery64KiBOr50Ms) {
    TestDoor t;
    t.makeRemote(false);
    lookUpNow(t.door);
    EXPECT_EQ(t.serial.carrierChecks, 1);

    for (int i = 0; i < 63; ++i) lookUp(t.door, 1024);
    EXPECT_EQ(t.serial.carrierChecks, 1) << "63 KiB counted";
    lookUp(t.door, 1024);
    EXPECT_EQ(t.serial.carrierChecks, 2) << "64 KiB counted";
    lookUp(t.door, 64 * 1024 * 10);
    EXPECT_EQ(t.serial.carrierChecks, 3) << "a large count is one look, not ten";

    t.clock.pass(49ms);
    lookUp(t.door);
    EXPECT_EQ(t.serial.carrierChecks, 3);
    t.clock.pass(1ms);
    lookUp(t.door);
    EXPECT_EQ(t.serial.carrierChecks, 4) << "50 ms passed with no input";
    lookUp(t.door, 60 * 1024);
    EXPECT_EQ(t.serial.carrierChecks, 4) << "the time look started the count afresh";

    lookUpNow(t.door);
    EXPECT_EQ(t.serial.carrierChecks, 5);
}

TEST(LookUp, AHangUpFoundThereIsTheCarrierLossEvent) {
    TestDoor t;
    t.makeRemote(false);
    t.serial.carrier = false;
    lookUp(t.door, 1000);  // not yet its turn
    EXPECT_THROW(lookUp(t.door, 64 * 1024), CarrierLost);

    // Unarmed, the event is lost, as for the other kit calls.
    TestDoor local;
    local.serial.carrier = false;
    EXPECT_NO_THROW(lookUpNow(local.door));
}

TEST(LookUp, TheWatchForAFileReadIsTheSameLook) {
    TestDoor t;
    t.makeRemote(false);
    std::unique_ptr<InputWatch> watch = inputWatch(t.door);
    watch->lookUp(64 * 1024);
    EXPECT_EQ(t.serial.carrierChecks, 1);
    t.serial.carrier = false;
    EXPECT_THROW(watch->lookUpNow(), CarrierLost);
    const int pendingBefore = t.serial.pendingWrites;
    watch->waitingForInput();
    EXPECT_EQ(t.serial.pendingWrites, pendingBefore + 1) << "what the kit holds goes out before a wait";
    EXPECT_EQ(watch->hangUpHandle(), t.serial.waitHandle());
    EXPECT_EQ(watch->waitLimitMs(), t.serial.carrierCheckMs());
}

}  // namespace
