#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// What went out on the line: the bytes, and the write calls that took them.
struct LineCounts {
    std::uint64_t bytesSent = 0;
    std::uint64_t writeCalls = 0;
};

// What the door asks comOpen for. Port 0 opens nothing; speed 0 keeps the line's speed and format.
struct PortRequest {
    std::int16_t port = 0;
    std::int16_t dataBits = 8;
    std::int16_t parity = 0;    // 0 none, 1 odd, 2 even
    std::int16_t stopBits = 0;  // 2 for two, anything else one
    std::int32_t speed = 0;
    std::int16_t flowControl = 0;  // 1 XON/XOFF, 2 RTS/CTS, 3 both
    std::int16_t fossil = 0;       // nonzero: open as a FOSSIL port, the line as the BBS left it
    // The descriptor the drop file names for the caller (DOOR32.SYS line 2), -1 for none: what
    // ZANDROFT_LINE=fd:door32 stands for.
    std::int32_t handedLine = -1;
    // The line is that descriptor, a socket the host keeps, and no setting names another.
    bool onHandedLine = false;
};

// A FOSSIL driver's answer to a port that opened (6484).
inline constexpr std::int16_t fossilAnswer = 0x1954;

// The serial communications kit: one port, opened once, closed once. It only records a carrier
// loss; the wrappers in terminal/kit_calls.h turn the record into the carrier-loss event.
class SerialKit {
public:
    virtual ~SerialKit() = default;

    // Port 0 opens nothing and leaves irq untouched. With fossil set, irq receives the driver's
    // answer (fossilAnswer when it answered). Throws PortOpenFailed when a device cannot be opened.
    virtual void comOpen(const PortRequest& request, std::int16_t& irq) = 0;
    // Gives the line back exactly as comOpen found it.
    virtual void comClose() = 0;
    // Discards every byte received and not yet read.
    virtual void comFlushInput() = 0;
    // Sends in order, honouring flow control; at a carrier loss records it and returns. The
    // bytes may wait in the kit's buffer: it goes out when full, when its oldest byte has waited
    // 50 ms (looked at by comCheckCarrier), and before every call below that waits or reads.
    // A loss is then found when the buffer goes out.
    virtual void comSendText(std::string_view text) = 0;
    // comSendText for each text in turn that is not empty; a kit may copy them in one call: a
    // shown line is its colour, its text and its line end.
    virtual void comSendTexts(std::initializer_list<std::string_view> texts) {
        for (const std::string_view text : texts) {
            if (!text.empty()) comSendText(text);
        }
    }
    // Writes out what comSendText left waiting, as sending does; records a carrier loss found on
    // the way. For the pauses, which read nothing from the line.
    virtual void comSendPending() = 0;
    // 1 when sent, 0 when the carrier went while waiting. The byte's own loss records nothing;
    // one found writing out what comSendText left waiting is recorded, as comSendText does.
    virtual int comSendChar(std::uint8_t byte) = 0;
    // comSendChar for each byte in turn, stopping at the first 0; how many were sent. A kit
    // may put them on the line in one write: an erase is three bytes a character.
    virtual std::size_t comSendChars(std::string_view bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size() && comSendChar(static_cast<std::uint8_t>(bytes[sent])) == 1) ++sent;
        return sent;
    }
    // 1 when a received byte waits; records a carrier loss found while checking.
    virtual int comCharWaiting() = 0;
    // Looks at the carrier without waiting and without reading: DCD where the line has modem
    // lines, the descriptor's hang-up otherwise; records a loss as comCharWaiting does. Writes
    // out buffered text whose oldest byte has waited 50 ms, so that a long search that finds
    // little still shows its first lines at once.
    virtual void comCheckCarrier() = 0;
    virtual std::uint8_t comReadChar() = 0;
    virtual std::string comIdentification() = 0;

    // True once a carrier loss has been recorded by comSendText or comCharWaiting; clears it.
    virtual bool takeCarrierLoss() = 0;
    // A descriptor that becomes readable when the line has something for comCharWaiting (a byte
    // or a hang-up), or -1 when no port is open.
    virtual int waitHandle() const = 0;
    // How long a wait may block before comCharWaiting must look at the carrier again, in
    // milliseconds: a DCD drop makes no descriptor readable. -1: the line reports a hang-up itself.
    virtual int carrierCheckMs() const { return -1; }
    // What the kit has put on the line since it was made; the sysop's log reports it.
    virtual LineCounts lineCounts() const { return {}; }
};
