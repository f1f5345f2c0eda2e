#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "records/console_view.h"
#include "records/keyboard.h"
#include "records/serial_kit.h"

// Host parts for a Door that only reads: no terminal is drawn, no key is read, no port is ever
// opened (opening a tty could raise DTR under a caller's feet).
class InertKeyboard : public Keyboard {
public:
    std::string poll() override { return {}; }
    void waitForInput(int, int) override {}
};

class InertView : public ConsoleView {
public:
    void update(const Console&) override {}
    void flush(const Console&) override {}
};

class InertKit : public SerialKit {
public:
    void comOpen(const PortRequest&, std::int16_t&) override {}
    void comClose() override {}
    void comFlushInput() override {}
    void comSendText(std::string_view) override {}
    void comSendPending() override {}
    int comSendChar(std::uint8_t) override { return 1; }
    int comCharWaiting() override { return 0; }
    void comCheckCarrier() override {}
    std::uint8_t comReadChar() override { return 0; }
    std::string comIdentification() override { return {}; }
    bool takeCarrierLoss() override { return false; }
    int waitHandle() const override { return -1; }
};
