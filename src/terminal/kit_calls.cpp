/*
 * Passes calls on to the kit and turns a carrier loss it has recorded into CarrierLost.
 */
#include "terminal/kit_calls.h"

#include "records/door.h"
#include "records/door_error.h"
#include "records/serial_kit.h"
#include "terminal/interrupts.h"

namespace {
// The event is noticed after the kit call has returned; unarmed, it is lost.
void raiseCarrierLoss(Door& door) {
    // The take stands first so that it runs unarmed too; otherwise an old loss would be thrown
    // once the handler is armed.
    if (door.host.kit.takeCarrierLoss() && door.carrierHandlerArmed) throw CarrierLost{};
}
}  // namespace

void comSendTexts(Door& door, std::initializer_list<std::string_view> texts) {
    door.host.kit.comSendTexts(texts);
    // With both pending, CarrierLost wins over the signal.
    raiseCarrierLoss(door);
    checkInterrupt(door);
}

void comSendText(Door& door, std::string_view text) { comSendTexts(door, {text}); }

void comSendPending(Door& door) {
    door.host.kit.comSendPending();
    raiseCarrierLoss(door);
}

// Throws nothing, since eraseChars needs the count: 7 of 9 bytes sent still erases 2 characters
// locally.
std::size_t comSendChars(Door& door, std::string_view bytes) { return door.host.kit.comSendChars(bytes); }

int comCharWaiting(Door& door) {
    int waiting = door.host.kit.comCharWaiting();
    raiseCarrierLoss(door);
    checkInterrupt(door);
    return waiting;
}

void comCheckCarrier(Door& door) {
    door.host.kit.comCheckCarrier();
    raiseCarrierLoss(door);
}

std::uint8_t comReadChar(Door& door) { return door.host.kit.comReadChar(); }

void comFlushInput(Door& door) { door.host.kit.comFlushInput(); }
