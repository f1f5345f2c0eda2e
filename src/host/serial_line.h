#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <termios.h>

// How the session wants the line set.
struct LineSettings {
    bool keepFormat = true;  // speed, data bits, parity and stop bits stay as found
    std::int32_t speed = 0;  // bit/s; an unknown speed keeps the one found
    std::int16_t dataBits = 8;  // 5-8; anything else keeps the size found
    std::int16_t parity = 0;    // 0 none, 1 odd, 2 even
    bool twoStopBits = false;
    bool xonXoff = false;
    bool rtsCts = false;
};

// The session's termios: raw (no echo, no line editing, no translation either way), the format
// and flow control asked for, HUPCL and CLOCAL as found.
termios sessionTermios(termios found, const LineSettings& settings);

// What one read or write on the line came to; interrupted: a signal came first (EINTR).
enum class LineIo { done, wouldBlock, interrupted, hungUp };

// A caller's line on Linux: a tty device the door opened itself, or descriptors it was handed
// (its own standard input and output: a pty, a socket or a pipe pair). While configured, both
// descriptors are non-blocking; restore() gives back the termios, DTR and RTS and the file
// flags exactly as configure() found them. A tty without modem lines (a pty) is written through
// a blocking description of the line's own, which any of the session's signals makes
// non-blocking.
class SerialLine {
public:
    // Opens a device without waiting for carrier. Throws std::system_error with the reason.
    static std::unique_ptr<SerialLine> openDevice(const std::string& path);
    // Uses descriptors that stay open after restore().
    static std::unique_ptr<SerialLine> adopt(int readFd, int writeFd);
    // Uses a descriptor the door opened itself (a connection to its host), closed on restore().
    static std::unique_ptr<SerialLine> own(int fd);

    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Raw mode as asked, DTR and RTS raised. Throws std::system_error when the tty refuses.
    void configure(const LineSettings& settings);
    // Safe to call twice; errors are ignored (a hung-up line cannot be given back).
    void restore();

    bool isTty() const { return tty_; }
    // The line has modem lines: DCD is the carrier.
    bool watchesCarrier() const { return watchCarrier_; }
    // Output goes to another file than input comes from (a pipe each way): its reader's going
    // shows on the write descriptor alone.
    bool outputApart() const { return outputApart_; }
    // DCD, when watched; a line whose status can no longer be read has none.
    bool carrierDetected() const;

    int readFd() const { return readFd_; }
    int writeFd() const { return writeFd_; }

    // At most `room` bytes into `buffer`; `got` is set for done. End of file is a hang-up.
    LineIo read(char* buffer, std::size_t room, std::size_t& got);
    // As much of `data` as the line takes now, or, when writes block, all of it unless a signal
    // or a hang-up cuts it short; `put` is set for done.
    LineIo write(const char* data, std::size_t size, std::size_t& put);

private:
    SerialLine(int readFd, int writeFd, bool owned);
    void openSendDescription();
    void closeSendDescription();

    int readFd_;
    int writeFd_;
    int sendFd_ = -1;  // the blocking description writes go through, or -1: writeFd_ serves
    bool owned_;
    bool tty_;
    bool writeIsSocket_;
    bool outputApart_;
    bool configured_ = false;
    bool haveTermios_ = false;
    termios found_{};
    bool haveModemLines_ = false;
    int foundModemLines_ = 0;
    bool watchCarrier_ = false;
    int foundReadFlags_ = 0;
    int foundWriteFlags_ = 0;
};
