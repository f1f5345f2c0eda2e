#include "terminal/look_up.h"

#include <chrono>

#include "records/clock.h"
#include "records/door.h"
#include "records/serial_kit.h"
#include "terminal/interrupts.h"
#include "terminal/kit_calls.h"

namespace {

constexpr std::size_t lookUpBytes = 64 * 1024;
constexpr std::chrono::milliseconds lookUpInterval{50};

class DoorInputWatch final : public InputWatch {
public:
    explicit DoorInputWatch(Door& door) : door_(door) {}
    void lookUp(std::size_t inputBytes) override { ::lookUp(door_, inputBytes); }
    void lookUpNow() override { ::lookUpNow(door_); }
    void waitingForInput() override { comSendPending(door_); }
    // The line's own hang-up wakes a wait; a DCD drop wakes nothing, so the kit's own period.
    int hangUpHandle() const override { return door_.host.kit.waitHandle(); }
    int waitLimitMs() const override { return door_.host.kit.carrierCheckMs(); }

private:
    Door& door_;
};

}  // namespace

void lookUp(Door& door, std::size_t inputBytes) {
    // The signal flags cost nothing to read; the carrier costs a system call, so it waits its turn.
    checkInterrupt(door);
    door.inputSinceLookUp += inputBytes;
    if (door.inputSinceLookUp < lookUpBytes && door.host.clock.steadyNow() - door.lastLookUp < lookUpInterval) return;
    lookUpNow(door);
}

void lookUpNow(Door& door) {
    door.inputSinceLookUp = 0;
    door.lastLookUp = door.host.clock.steadyNow();
    checkInterrupt(door);
    comCheckCarrier(door);
}

std::unique_ptr<InputWatch> inputWatch(Door& door) { return std::make_unique<DoorInputWatch>(door); }
