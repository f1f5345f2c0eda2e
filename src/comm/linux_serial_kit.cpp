#include "comm/linux_serial_kit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <poll.h>

#include "comm/named_line.h"
#include "comm/telnet_codec.h"
#include "comm/telnet_setting.h"
#include "host/handed_descriptor.h"
#include "host/serial_line.h"
#include "host/socket_connect.h"
#include "host/signals.h"
#include "records/door_error.h"
#include "records/environment.h"

namespace {

constexpr std::uint8_t xon = 0x11;
constexpr std::uint8_t xoff = 0x13;
// Bytes the caller sends while the door is not reading stop here; beyond it they are dropped,
// as a full receive buffer drops them.
constexpr std::size_t receiveLimit = 64 * 1024;
// How often DCD is looked at while sending waits; nothing wakes a poll when it drops.
constexpr int carrierPollMs = 250;
// What is sent gathers here and goes out in one write: a call or two for every line would be
// most of a long search's cost, and some hosts relay many small writes slowly.
constexpr std::size_t sendBatch = 64 * 1024;
// The longest the oldest gathered byte waits once comCheckCarrier looks, so that the first
// lines of a search that finds little reach the caller at once.
constexpr auto sendDelay = std::chrono::milliseconds(50);
// A batch and the text that filled it; a longer text is never copied.
constexpr std::size_t pendingRoom = 2 * sendBatch;

enum class SendResult { sent, carrierLost, interrupted };

class LinuxSerialKit : public SerialKit {
public:
    explicit LinuxSerialKit(KitEnvironment env) : env_(std::move(env)) {}
    ~LinuxSerialKit() override { comClose(); }

    void comOpen(const PortRequest& request, std::int16_t& irq) override;
    void comClose() override;
    void comFlushInput() override;
    void comSendText(std::string_view text) override;
    void comSendTexts(std::initializer_list<std::string_view> texts) override;
    void comSendPending() override;
    int comSendChar(std::uint8_t byte) override;
    std::size_t comSendChars(std::string_view bytes) override;
    int comCharWaiting() override;
    void comCheckCarrier() override;
    std::uint8_t comReadChar() override;
    std::string comIdentification() override { return "Linux serial kit 1.0 - termios"; }
    bool takeCarrierLoss() override { return std::exchange(lossRecorded_, false); }
    int waitHandle() const override { return line_ ? line_->readFd() : -1; }
    // A reader gone from an output of its own wakes no read, as a DCD drop wakes none.
    int carrierCheckMs() const override {
        return line_ && (line_->watchesCarrier() || line_->outputApart()) ? carrierPollMs : -1;
    }
    LineCounts lineCounts() const override { return counts_; }

private:
    void openLine(const PortRequest& request, const LineSettings& settings);
    bool carrierGone();
    bool lineHungUp();
    void pump();
    void receive(const char* bytes, std::size_t count);
    void accept(const char* bytes, std::size_t count);
    std::string_view outgoing(std::string_view text);
    void sendText(std::string_view wire);
    void sendReplies();
    SendResult writeOut();
    SendResult send(const char* data, std::size_t size, std::size_t& done);
    SendResult waitToSend(bool& watchWake);
    SendResult afterSignal();

    KitEnvironment env_;
    std::unique_ptr<SerialLine> line_;
    bool streamLine_ = false;  // standard I/O or a socket: telnet's Enter is taken as one key
    bool softFlow_ = false;     // XON/XOFF that the kit does itself: the kernel does it on a tty
    bool outputHeld_ = false;   // an XOFF came and no XON yet
    bool afterCr_ = false;      // the last byte received was a CR
    bool inputEnded_ = false;   // end of file or an error on the read side
    bool dead_ = false;         // the carrier is gone for good
    bool lossRecorded_ = false;
    std::deque<std::uint8_t> received_;
    // Sent by the door, not yet on the line: a plain block, since the append runs for every text.
    std::unique_ptr<char[]> pending_{new char[pendingRoom]};
    std::size_t pendingSize_ = 0;
    std::chrono::steady_clock::time_point pendingSince_{};  // when its oldest byte came
    LineCounts counts_;
    // The door's end of the telnet protocol, on a raw telnet line only.
    std::optional<TelnetCodec> telnet_;
    std::string encoded_;       // the text being sent, as the wire carries it
    std::string decodedKeys_;   // what was received, with the commands taken out
    std::string replies_;       // answers to the caller's option requests, not yet sent
};

// A descriptor the host handed over must be open and able to carry a session both ways.
void checkHandedDescriptor(int fd) {
    const HandedDescriptor handed = lookAtDescriptor(fd);
    if (handed.kind == HandedDescriptor::Kind::notOpen) throw std::system_error(handed.error, std::generic_category());
    if (handed.kind == HandedDescriptor::Kind::other) throw std::runtime_error(descriptorInWords(handed));
}

std::unique_ptr<SerialLine> adoptHanded(int fd) {
    checkHandedDescriptor(fd);
    return SerialLine::adopt(fd, fd);
}

std::unique_ptr<SerialLine> reachLine(const NamedLine& named, const KitEnvironment& env, std::int32_t handedLine) {
    switch (named.kind) {
        case NamedLine::Kind::stdio: return SerialLine::adopt(env.stdinFd, env.stdoutFd);
        case NamedLine::Kind::descriptor: return adoptHanded(named.fd);
        case NamedLine::Kind::door32Handle:
            if (handedLine < 0) throw std::runtime_error("the drop file names no descriptor");
            return adoptHanded(handedLine);
        case NamedLine::Kind::tcp: return SerialLine::own(connectTcp(named.address, named.service));
        case NamedLine::Kind::unixSocket: return SerialLine::own(connectUnix(named.address));
        case NamedLine::Kind::device: break;
    }
    return SerialLine::openDevice(named.address);
}

// The reason for a message: the system's words for an error number, else the text given.
std::string reasonOf(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return std::strerror(system->code().value());
    return error.what();
}

// The line a handed descriptor or ZANDROFT_LINE names, as messages give it.
std::string handedOrNamedInWords(const std::optional<NamedLine>& named, std::int32_t handedLine) {
    const std::string descriptor = "descriptor " + std::to_string(handedLine);
    if (!named) return "on " + descriptor;
    if (named->kind == NamedLine::Kind::door32Handle && handedLine >= 0)
        return namedLineInWords(*named) + " (" + descriptor + ")";
    return namedLineInWords(*named);
}

// The descriptor the drop file hands over, where the session takes it, and the sysop's
// ZANDROFT_LINE stand before any port number.
void LinuxSerialKit::openLine(const PortRequest& request, const LineSettings& settings) {
    std::optional<NamedLine> named;
    if (!request.onHandedLine) named = namedLine(env_);
    if (request.onHandedLine || named) {
        try {
            line_ = named ? reachLine(*named, env_, request.handedLine) : adoptHanded(request.handedLine);
            line_->configure(settings);
        } catch (const std::runtime_error& error) {
            line_.reset();
            throw PortOpenFailed{"Unable to reach the line " + handedOrNamedInWords(named, request.handedLine) + ": " +
                                 reasonOf(error)};
        }
        // A line other than a device is a relayed stream, and its Enter may come as telnet's.
        streamLine_ = !named || named->kind != NamedLine::Kind::device;
    } else {
        PortDevice device = portDevice(request.port, env_);
        try {
            line_ = device.stdio ? SerialLine::adopt(env_.stdinFd, env_.stdoutFd) : SerialLine::openDevice(device.path);
            line_->configure(settings);
        } catch (const std::system_error& error) {
            line_.reset();
            std::string where = device.stdio ? "standard input and output" : device.path;
            throw PortOpenFailed{"Unable to open " + device.name + " (" + where + "): " +
                                 std::strerror(error.code().value())};
        }
        streamLine_ = device.stdio;
    }
    softFlow_ = settings.xonXoff && !line_->isTty();
    if (telnetAsked(env_)) telnet_.emplace();
}

void LinuxSerialKit::comOpen(const PortRequest& request, std::int16_t& irq) {
    comClose();
    if (request.port == 0) return;
    LineSettings settings;
    settings.xonXoff = request.flowControl == 1 || request.flowControl == 3;
    settings.rtsCts = request.flowControl == 2 || request.flowControl == 3;
    if (request.fossil != 0) {
        // The driver keeps the line as the BBS left it; it answers only when its port opens.
        try {
            openLine(request, settings);
            irq = fossilAnswer;
        } catch (const PortOpenFailed&) {
            irq = 0;
        }
        return;
    }
    settings.keepFormat = request.speed == 0;
    settings.speed = request.speed;
    settings.dataBits = request.dataBits;
    settings.parity = request.parity;
    settings.twoStopBits = request.stopBits == 2;
    openLine(request, settings);
}

void LinuxSerialKit::comClose() {
    // Every way out comes through here: what was sent reaches a caller who is still there.
    if (line_ && !dead_ && telnet_) {
        std::string padding;
        telnet_->finish(padding);
        sendText(padding);
    }
    if (line_ && !dead_) writeOut();
    pendingSize_ = 0;
    if (line_) line_->restore();
    line_.reset();
    received_.clear();
    telnet_.reset();
    replies_.clear();
    streamLine_ = softFlow_ = outputHeld_ = afterCr_ = inputEnded_ = dead_ = false;
}

// A hang-up that no read or write reports: SIGHUP (some hosts keep the pty open) and DCD.
bool LinuxSerialKit::carrierGone() {
    if (!dead_ && (signals::hangupSeen() || !line_->carrierDetected())) dead_ = true;
    return dead_;
}

void LinuxSerialKit::receive(const char* bytes, std::size_t count) {
    if (!telnet_) return accept(bytes, count);
    decodedKeys_.clear();
    telnet_->decode(std::string_view(bytes, count), decodedKeys_, replies_);
    accept(decodedKeys_.data(), decodedKeys_.size());
}

void LinuxSerialKit::accept(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (softFlow_ && (byte == xoff || byte == xon)) {
            outputHeld_ = byte == xoff;
            continue;
        }
        // Telnet sends Enter as CR NUL or CR LF; the second byte must not become the next answer
        // (an LF left over would open every later answer and trap the caller at a prompt).
        // (On a telnet line the codec has taken that byte out already.)
        if (streamLine_ && !telnet_ && afterCr_ && (byte == 0 || byte == '\n')) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = byte == '\r';
        if (received_.size() < receiveLimit) received_.push_back(byte);
    }
}

// Takes in whatever the line has now, without waiting.
void LinuxSerialKit::pump() {
    char chunk[4096];
    while (!inputEnded_) {
        pollfd p{line_->readFd(), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        if ((p.revents & POLLIN) == 0) {
            inputEnded_ = true;  // POLLHUP or POLLERR with nothing left to read
            return;
        }
        std::size_t got = 0;
        switch (line_->read(chunk, sizeof chunk, got)) {
            case LineIo::done: receive(chunk, got); break;
            case LineIo::wouldBlock: return;
            case LineIo::interrupted: return;  // nothing waits here: the caller looks at the flags
            case LineIo::hungUp: inputEnded_ = true; return;
        }
        if (got < sizeof chunk) return;
    }
}

// The descriptor's own hang-up, asked without waiting: a closed socket, a pty whose other side
// went, a pipe whose reader went. On a read side of its own, what the caller sent before going
// is read first, as comCharWaiting does. A socket whose caller has shut only its sending side
// (a client that quits while the door still writes) has ended too: what it sent is taken in
// now, so that a long search without key reads sees the end.
bool LinuxSerialKit::lineHungUp() {
    const bool oneDescriptor = line_->readFd() == line_->writeFd();
    const bool ownReadSide = !oneDescriptor && !inputEnded_;
    const short readEnd = inputEnded_ ? 0 : POLLRDHUP;
    // POLLIN on a read side of its own: a pipe whose writer went may still hold what it wrote.
    pollfd fds[2] = {{line_->writeFd(), oneDescriptor ? readEnd : short{0}, 0},
                     {line_->readFd(), static_cast<short>(readEnd | POLLIN), 0}};
    if (::poll(fds, ownReadSide ? 2 : 1, 0) <= 0) return false;
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    const short readSide = oneDescriptor ? fds[0].revents : ownReadSide ? fds[1].revents : short{0};
    if ((readSide & POLLRDHUP) != 0) {
        pump();
        return inputEnded_ && received_.empty();
    }
    return ownReadSide && (readSide & (POLLHUP | POLLERR)) != 0 && (readSide & POLLIN) == 0 && received_.empty();
}

void LinuxSerialKit::comCheckCarrier() {
    if (!line_) return;
    if (!dead_ && pendingSize_ > 0 && std::chrono::steady_clock::now() - pendingSince_ >= sendDelay) writeOut();
    if (!dead_ && (carrierGone() || lineHungUp())) dead_ = true;
    if (dead_ || (inputEnded_ && received_.empty())) {
        dead_ = true;
        lossRecorded_ = true;
    }
}

int LinuxSerialKit::comCharWaiting() {
    if (!line_) return 0;
    writeOut();  // a key is waited for: what was sent goes first
    if (!carrierGone()) pump();
    sendReplies();
    if (!dead_ && !received_.empty()) return 1;
    // No read reports that the output's reader went; the key wait comes back here to look.
    if (!dead_ && !inputEnded_ && line_->outputApart() && lineHungUp()) dead_ = true;
    // What came before the end is read first; then the end is the hang-up.
    if (dead_ || inputEnded_) {
        dead_ = true;
        lossRecorded_ = true;
    }
    return 0;
}

std::uint8_t LinuxSerialKit::comReadChar() {
    if (!line_) return 0;
    if (received_.empty()) {
        writeOut();
        pump();
    }
    if (received_.empty()) return 0;
    std::uint8_t byte = received_.front();
    received_.pop_front();
    return byte;
}

void LinuxSerialKit::comFlushInput() {
    if (!line_) return;
    writeOut();
    pump();  // an XON or XOFF among the discarded bytes still counts
    received_.clear();
}

// Blocks until the line may take more, an XON or a hang-up comes, or a signal arrives.
SendResult LinuxSerialKit::waitToSend(bool& watchWake) {
    pollfd fds[3];
    nfds_t count = 0;
    if (!outputHeld_) fds[count++] = {line_->writeFd(), POLLOUT, 0};
    const nfds_t readIndex = count;
    // Events 0 still reports a hang-up, without waking for every byte the caller types; a socket
    // whose caller shut its sending side reports it only when asked.
    if (!inputEnded_) fds[count++] = {line_->readFd(), static_cast<short>(POLLRDHUP | (softFlow_ ? POLLIN : 0)), 0};
    const int wake = watchWake ? signals::wakeHandle() : -1;
    const nfds_t wakeIndex = count;
    if (wake >= 0) fds[count++] = {wake, POLLIN, 0};
    if (count == 0) return SendResult::carrierLost;  // held, and no XON can ever come
    int ready = ::poll(fds, count, line_->watchesCarrier() ? carrierPollMs : -1);
    if (ready < 0 && errno == EINTR) return afterSignal();
    if (ready < 0) return SendResult::carrierLost;
    if (ready == 0) return SendResult::sent;
    if (!inputEnded_ && fds[readIndex].revents != 0) {
        pump();
        // The caller sends no more and has no key left to answer: a host that stopped reading
        // too would hold this wait for ever.
        if (inputEnded_ && received_.empty()) return SendResult::carrierLost;
    }
    if (wake >= 0 && fds[wakeIndex].revents != 0) {
        if (signals::hangupSeen()) return SendResult::carrierLost;
        if (signals::terminateSeen()) return SendResult::interrupted;
        watchWake = false;  // woken for something else: do not let it spin the wait
    }
    return SendResult::sent;
}

// A call that a signal cut short takes the way out that the signal's wake-up would have.
SendResult LinuxSerialKit::afterSignal() {
    if (signals::hangupSeen()) return SendResult::carrierLost;
    if (signals::terminateSeen()) return SendResult::interrupted;
    return SendResult::sent;  // some other signal: go on
}

SendResult LinuxSerialKit::send(const char* data, std::size_t size, std::size_t& done) {
    done = 0;
    bool watchWake = true;
    while (done < size) {
        if (carrierGone()) return SendResult::carrierLost;
        if (softFlow_) pump();
        if (outputHeld_ && inputEnded_) dead_ = true;  // nobody left to send the XON
        if (dead_) return SendResult::carrierLost;
        if (!outputHeld_) {
            std::size_t put = 0;
            ++counts_.writeCalls;
            LineIo io = line_->write(data + done, size - done, put);
            if (io == LineIo::hungUp) {
                dead_ = true;
                return SendResult::carrierLost;
            }
            done += put;
            counts_.bytesSent += put;
            if (done == size) break;
            // A write that took only part of the rest found the line full, and the next write
            // would only fail (a pty takes a few KiB a write): so wait for room first. Where
            // writes block, only a signal cuts one short, and the wait sees its wake-up.
            if (io == LineIo::interrupted) {
                SendResult after = afterSignal();
                if (after == SendResult::carrierLost) dead_ = true;
                if (after != SendResult::sent) return after;
                continue;
            }
        }
        switch (waitToSend(watchWake)) {
            case SendResult::sent: break;
            case SendResult::carrierLost: dead_ = true; return SendResult::carrierLost;
            case SendResult::interrupted: return SendResult::interrupted;
        }
    }
    return SendResult::sent;
}

// Puts the gathered bytes on the line. Cut short by SIGTERM, it keeps the rest for the next
// write-out, so the closing lines still follow in order where the line takes them.
SendResult LinuxSerialKit::writeOut() {
    sendReplies();
    if (pendingSize_ == 0) return SendResult::sent;
    std::size_t done = 0;
    const SendResult result = send(pending_.get(), pendingSize_, done);
    if (result == SendResult::interrupted) {
        std::memmove(pending_.get(), pending_.get() + done, pendingSize_ - done);
        pendingSize_ -= done;
    } else {
        pendingSize_ = 0;  // sent, or nobody is left to send it to
    }
    return result;
}

// Answers go out as they are, ahead of the text, and are never kept: a caller who asks again
// is answered again.
void LinuxSerialKit::sendReplies() {
    if (replies_.empty() || !line_ || dead_) return;
    const std::string wire = std::exchange(replies_, std::string());
    std::size_t done = 0;
    send(wire.data(), wire.size(), done);
}

// The text as the wire must carry it: unchanged but on a raw telnet line.
std::string_view LinuxSerialKit::outgoing(std::string_view text) {
    if (!telnet_) return text;
    encoded_.clear();
    telnet_->encode(text, encoded_);
    return encoded_;
}

void LinuxSerialKit::comSendText(std::string_view text) { sendText(outgoing(text)); }

void LinuxSerialKit::sendText(std::string_view text) {
    if (!line_) return;  // no port: nothing is sent and that is success
    // SIGHUP is only a flag: looking at it here costs no call.
    if (dead_ || signals::hangupSeen()) {
        dead_ = true;
        pendingSize_ = 0;
        lossRecorded_ = true;
        return;
    }
    if (text.empty()) return;
    // The clock is read once a batch, never once a line.
    if (pendingSize_ == 0) pendingSince_ = std::chrono::steady_clock::now();
    SendResult result = SendResult::sent;
    if (text.size() >= sendBatch || (pendingSize_ == 0 && text.size() >= sendBatch / 2)) {
        // A long text goes out as it is, after what waited: copying it would only cost memory,
        // and half a batch with nothing waiting is a write as full as a gathered one.
        result = writeOut();
        if (result == SendResult::sent) {
            std::size_t done = 0;
            result = send(text.data(), text.size(), done);
            // Cut short by SIGTERM, the text keeps its rest where the buffer can hold it all, as
            // gathered text does (the buffer is empty: what waited went out first).
            if (result == SendResult::interrupted && text.size() - done <= pendingRoom) {
                std::memcpy(pending_.get(), text.data() + done, text.size() - done);
                pendingSize_ = text.size() - done;
            }
        }
    } else {
        // Full only when SIGTERM cut a write-out short and the line takes no more: the session is
        // ending, and the text goes as a text cut short by a signal always went.
        if (pendingSize_ + text.size() > pendingRoom) return;
        std::memcpy(pending_.get() + pendingSize_, text.data(), text.size());
        pendingSize_ += text.size();
        if (pendingSize_ >= sendBatch) result = writeOut();
    }
    if (result == SendResult::carrierLost) lossRecorded_ = true;
}

// A short text that fits the batch behind what waits is only copied, as comSendText would copy
// it; anything else goes through comSendText. The line is looked at once for a line's texts,
// and again only after comSendText, which may find it gone.
void LinuxSerialKit::comSendTexts(std::initializer_list<std::string_view> texts) {
    bool open = line_ && !dead_ && !signals::hangupSeen();
    for (const std::string_view plain : texts) {
        const std::string_view text = outgoing(plain);
        if (text.empty()) continue;
        if (open && pendingSize_ != 0 && pendingSize_ + text.size() < sendBatch) {
            std::memcpy(pending_.get() + pendingSize_, text.data(), text.size());
            pendingSize_ += text.size();
        } else {
            sendText(text);
            open = line_ && !dead_ && !signals::hangupSeen();
        }
    }
}

void LinuxSerialKit::comSendPending() {
    if (!line_) return;
    if (writeOut() == SendResult::carrierLost || dead_) lossRecorded_ = true;
}

int LinuxSerialKit::comSendChar(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    return comSendChars(std::string_view(&c, 1)) == 1 ? 1 : 0;
}

std::size_t LinuxSerialKit::comSendChars(std::string_view bytes) {
    if (!line_) return bytes.size();
    if (bytes.empty()) return 0;
    // The gathered text is comSendText's: a loss found writing it out is recorded as there.
    if (const SendResult result = writeOut(); result != SendResult::sent) {
        if (result == SendResult::carrierLost) lossRecorded_ = true;
        return 0;
    }
    const std::string_view wire = outgoing(bytes);
    std::size_t done = 0;
    send(wire.data(), wire.size(), done);
    // Escapes count as the byte they stand for.
    return done == wire.size() ? bytes.size() : std::min(done, bytes.size());
}

}  // namespace

std::string stdioCallerSetting(const KitEnvironment& env) {
    try {
        if (std::optional<NamedLine> named = namedLine(env))
            return named->kind == NamedLine::Kind::stdio ? namedLineInWords(*named) : std::string();
    } catch (const PortOpenFailed&) {
        return {};  // the session's port set-up says why
    }
    return stdioComSetting(env);
}
std::string stdioCallerSetting() { return stdioCallerSetting(processEnvironment()); }
bool callerOnStdio(const KitEnvironment& env) { return !stdioCallerSetting(env).empty(); }

std::unique_ptr<SerialKit> makeLinuxSerialKit(KitEnvironment env) {
    return std::make_unique<LinuxSerialKit>(std::move(env));
}
std::unique_ptr<SerialKit> makeLinuxSerialKit() { return makeLinuxSerialKit(processEnvironment()); }
