#pragma once
// Fakes for the host seams: a clock you set, a scripted keyboard and serial line, no drawing.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/system_environment.h"
#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/event_log.h"
#include "records/keyboard.h"
#include "records/serial_kit.h"

// Thrown when a test's script of keys or line bytes runs out while the door waits for input.
struct ScriptExhausted {};

class FakeClock : public Clock {
public:
    LocalTime time;  // set it directly; sleepFor and pass advance it
    std::chrono::steady_clock::time_point steady{};  // advances with time, never set back by set()
    std::chrono::nanoseconds slept{0};
    int sleeps = 0;
    LocalTime now() override { return time; }
    std::chrono::steady_clock::time_point steadyNow() override { return steady; }
    void sleepFor(std::chrono::nanoseconds duration) override;
    // Time goes by without the door sleeping: the caller thinks, the door waits for a key.
    void pass(std::chrono::nanoseconds duration);
    void set(int hour, int minute, int second, long nanosecond = 0);
    void setDate(int year, int month, int day);
};

class FakeKeyboard : public Keyboard {
public:
    std::deque<std::string> keys;  // each entry one poll result ("a", or "\0;" for F1)
    std::function<bool()> lineHasInput = [] { return false; };
    int waits = 0;
    // A wait that no key ends calls this with its timeout instead of ending the script: a test
    // passes the time on its fake clock, and may type.
    std::function<void(int timeoutMs)> whenSilent;
    void type(std::string_view text);  // one key per byte
    std::string poll() override;
    void waitForInput(int lineHandle, int timeoutMs) override;
};

class NullView : public ConsoleView {
public:
    int flushes = 0;
    bool headless = false;  // as the real view with no terminal for the sysop
    void update(const Console&) override {}
    void flush(const Console&) override { ++flushes; }
    bool drawsNothing() const override { return headless; }
};

// A caller on a scripted line. Everything sent is kept in `sent`.
class ScriptedSerial : public SerialKit {
public:
    std::string sent;
    std::deque<std::uint8_t> incoming;
    bool opened = false;
    bool closed = false;
    int flushes = 0;
    int pendingWrites = 0;   // comSendPending calls
    int carrierChecks = 0;   // comCheckCarrier calls
    bool carrier = true;
    // Carrier drops once this many bytes have been sent (-1: never).
    long dropCarrierAfterSent = -1;
    // Carrier drops when the door asks for a byte and the script has none left.
    bool hangUpWhenInputEnds = false;
    std::int16_t fossilAnswer = ::fossilAnswer;
    struct OpenCall {
        std::int16_t port, irq, dataBits, parity, stopBits;
        std::int32_t speed;
        std::int16_t flowControl, fossil;
        std::int32_t handedLine = -1;
        bool onHandedLine = false;
    };
    OpenCall lastOpen{};
    int openCalls = 0;
    std::string identification = "Scripted serial line";

    void feed(std::string_view bytes);

    void comOpen(const PortRequest& request, std::int16_t& irq) override;
    void comClose() override;
    void comFlushInput() override;
    void comSendText(std::string_view text) override;
    void comSendPending() override { ++pendingWrites; }
    int comSendChar(std::uint8_t byte) override;
    int comCharWaiting() override;
    void comCheckCarrier() override;
    std::uint8_t comReadChar() override;
    std::string comIdentification() override { return identification; }
    bool takeCarrierLoss() override;
    int waitHandle() const override { return -1; }

private:
    bool sendOne(std::uint8_t byte);
    bool lossRecorded_ = false;
};

// Keeps every event of the log, in order.
class RecordingLog : public EventLog {
public:
    std::vector<std::string> lines;
    std::string failure;  // given once by takeFailure, as a log that stopped taking lines
    void writeLine(std::string_view event) override { lines.emplace_back(event); }
    std::string takeFailure() override { return std::exchange(failure, std::string()); }
};

// A Door on fakes, wired together, with readers for the screen model.
struct TestDoor {
    FakeClock clock;
    FakeKeyboard keyboard;
    NullView view;
    ScriptedSerial serial;
    RecordingLog log;
    // The settings are the process's own: the tests set them as a host would, with setenv.
    Door door{Host{clock, keyboard, view, serial, log, systemEnvironment()}};

    TestDoor();
    // A remote session on port 1 (the handler armed), with or without colour.
    void makeRemote(bool colour);
    // Row text with trailing blanks removed.
    std::string row(int r) const;
    // The rows 1..last joined with '\n', trailing blanks and trailing empty rows removed.
    std::string screen(int last = 23) const;
};
