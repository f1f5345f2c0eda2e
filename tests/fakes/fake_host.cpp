/*
 * Plays the host's side of a door in memory: sleeps advance a counter instead of waiting, keys and
 * line bytes come from queues, and sent bytes collect in a string. TestDoor ties the keyboard to
 * the serial line, so input on either ends a wait. Losing the carrier takes two steps: the carrier
 * drops, then a text send, an input query or a carrier check records the loss, which
 * takeCarrierLoss hands over.
 */
#include "fakes/fake_host.h"

#include "records/door_error.h"

void FakeClock::sleepFor(std::chrono::nanoseconds duration) {
    ++sleeps;
    slept += duration;
    pass(duration);
}

void FakeClock::pass(std::chrono::nanoseconds duration) {
    steady += duration;
    long long total = (time.hour * 3600LL + time.minute * 60LL + time.second) * 1'000'000'000LL +
                      time.nanosecond + duration.count();
    long long day = 86400LL * 1'000'000'000LL;
    // Two seconds after 23:59:59 the total is 86401 s, which leaves 1 s: 00:00:01 on the next day.
    if (total >= day) {
        total %= day;
        ++time.day;  // good enough for the tests: no month roll-over
    }
    time.nanosecond = static_cast<long>(total % 1'000'000'000LL);
    long long secs = total / 1'000'000'000LL;
    time.hour = static_cast<int>(secs / 3600);
    time.minute = static_cast<int>(secs / 60 % 60);
    time.second = static_cast<int>(secs % 60);
}

void FakeClock::set(int hour, int minute, int second, long nanosecond) {
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.nanosecond = nanosecond;
}

void FakeClock::setDate(int year, int month, int day) {
    time.year = year;
    time.month = month;
    time.day = day;
}

void FakeKeyboard::type(std::string_view text) {
    // A two-byte key such as "\0;" would be split here, so it must be pushed to keys as one entry.
    for (char c : text) keys.emplace_back(1, c);
}

std::string FakeKeyboard::poll() {
    if (keys.empty()) return {};
    std::string key = keys.front();
    keys.pop_front();
    return key;
}

void FakeKeyboard::waitForInput(int, int timeoutMs) {
    ++waits;
    if (!keys.empty() || lineHasInput()) return;
    // A door that loops until input comes would never end if this returned.
    if (!whenSilent) throw ScriptExhausted{};
    whenSilent(timeoutMs);
}

void ScriptedSerial::feed(std::string_view bytes) {
    for (char c : bytes) incoming.push_back(static_cast<std::uint8_t>(c));
}

void ScriptedSerial::comOpen(const PortRequest& request, std::int16_t& irq) {
    ++openCalls;
    // Taken before the FOSSIL answer overwrites irq, so lastOpen shows the value the door passed
    // in.
    lastOpen = {request.port,  irq,           request.dataBits,    request.parity,
                request.stopBits, request.speed, request.flowControl, request.fossil,
                request.handedLine, request.onHandedLine};
    // Port 0 counts as a call but opens nothing.
    if (request.port == 0) return;
    opened = true;
    if (request.fossil != 0) irq = fossilAnswer;
}

void ScriptedSerial::comClose() {
    closed = true;
    opened = false;
}

void ScriptedSerial::comFlushInput() {
    ++flushes;
    incoming.clear();
}

bool ScriptedSerial::sendOne(std::uint8_t byte) {
    // Tested before the byte is added: with a limit of 3, three bytes pass and the fourth is
    // refused.
    if (dropCarrierAfterSent >= 0 && static_cast<long>(sent.size()) >= dropCarrierAfterSent) carrier = false;
    if (!carrier) return false;
    sent.push_back(static_cast<char>(byte));
    return true;
}

void ScriptedSerial::comSendText(std::string_view text) {
    for (char c : text) {
        if (!sendOne(static_cast<std::uint8_t>(c))) {
            // The rest of the text is dropped, and sent keeps what went before.
            lossRecorded_ = true;
            return;
        }
    }
}

// A refused byte shows only in the result 0; unlike comSendText, this records no loss.
int ScriptedSerial::comSendChar(std::uint8_t byte) { return sendOne(byte) ? 1 : 0; }

int ScriptedSerial::comCharWaiting() {
    if (incoming.empty() && hangUpWhenInputEnds) carrier = false;
    // Without a carrier, bytes still queued are not reported.
    if (!carrier) {
        lossRecorded_ = true;
        return 0;
    }
    return incoming.empty() ? 0 : 1;
}

void ScriptedSerial::comCheckCarrier() {
    ++carrierChecks;
    if (!carrier) lossRecorded_ = true;
}

std::uint8_t ScriptedSerial::comReadChar() {
    // An empty queue reads like a NUL byte, so ask comCharWaiting first.
    if (incoming.empty()) return 0;
    std::uint8_t byte = incoming.front();
    incoming.pop_front();
    return byte;
}

bool ScriptedSerial::takeCarrierLoss() {
    bool was = lossRecorded_;
    // Each record is handed over once; a later check with the carrier still down records it anew.
    lossRecorded_ = false;
    return was;
}

TestDoor::TestDoor() {
    clock.setDate(2026, 12, 23);
    clock.set(12, 0, 0);
    // A coming hang-up counts as input: the wait returns instead of throwing, and comCharWaiting
    // can then drop the carrier.
    keyboard.lineHasInput = [this] { return !serial.incoming.empty() || serial.hangUpWhenInputEnds; };
}

void TestDoor::makeRemote(bool colour) {
    door.term.commPort = 1;
    door.carrierHandlerArmed = true;
    // Set directly, without comOpen, so openCalls and lastOpen stay untouched.
    serial.opened = true;
    door.term.colourOn = colour;
    if (colour) {
        door.term.ansiGreen = "\x1b[1;32;40m";
        door.term.ansiCyan = "\x1b[1;36;40m";
        door.term.ansiYellow = "\x1b[1;33;40m";
        door.term.ansiWhite = "\x1b[1;37;40m";
        door.term.currentColour = door.term.ansiYellow;
    }
}

std::string TestDoor::row(int r) const {
    std::string text;
    for (int c = 1; c <= Console::cols; ++c) text.push_back(static_cast<char>(door.console.cell(r, c).ch));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Rows "A", "", "B", "" give "A\n\nB": empty rows between text stay.
std::string TestDoor::screen(int last) const {
    std::string all;
    for (int r = 1; r <= last; ++r) {
        all += row(r);
        all += '\n';
    }
    while (!all.empty() && (all.back() == '\n')) all.pop_back();
    return all;
}
