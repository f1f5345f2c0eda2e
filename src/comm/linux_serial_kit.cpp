// placeholder: replaced by the module's implementation
#include "comm/linux_serial_kit.h"
namespace {
class NoPortKit : public SerialKit {
public:
    void comOpen(std::int16_t, std::int16_t&, std::int16_t, std::int16_t, std::int16_t, std::int32_t, std::int16_t, std::int16_t) override {}
    void comClose() override {}
    void comFlushInput() override {}
    void comSendText(std::string_view) override {}
    int comSendChar(std::uint8_t) override { return 1; }
    int comCharWaiting() override { return 0; }
    std::uint8_t comReadChar() override { return 0; }
    std::string comIdentification() override { return "Linux serial kit"; }
    bool takeCarrierLoss() override { return false; }
    int waitHandle() const override { return -1; }
};
}  // namespace
bool callerOnStdio() { return false; }
std::unique_ptr<SerialKit> makeLinuxSerialKit() { return std::make_unique<NoPortKit>(); }
