#include "comm/telnet_codec.h"

namespace {

constexpr std::uint8_t iac = 255;
constexpr std::uint8_t dont = 254;
constexpr std::uint8_t doVerb = 253;
constexpr std::uint8_t wont = 252;
constexpr std::uint8_t will = 251;
constexpr std::uint8_t sb = 250;
constexpr std::uint8_t se = 240;

constexpr std::uint8_t binary = 0;
constexpr std::uint8_t echo = 1;
constexpr std::uint8_t suppressGoAhead = 3;

// The door echoes and sends no go-ahead itself, and passes 8-bit bytes both ways.
bool acceptLocal(std::uint8_t option) { return option == binary || option == echo || option == suppressGoAhead; }
bool acceptRemote(std::uint8_t option) { return option == binary; }

void reply(std::string& replies, std::uint8_t verb, std::uint8_t option) {
    replies += static_cast<char>(iac);
    replies += static_cast<char>(verb);
    replies += static_cast<char>(option);
}

// One end of one option, asked to be on or off: a request for what holds gets no answer; one to
// turn it on is agreed where the door accepts the option and refused where not; one to turn it
// off is always agreed.
void answer(bool& on, bool wantOn, bool accepted, std::uint8_t agreeOn, std::uint8_t off, std::uint8_t option,
            std::string& replies) {
    if (on == wantOn) return;
    on = wantOn && accepted;
    reply(replies, on ? agreeOn : off, option);
}

}  // namespace

void TelnetCodec::encode(std::string_view text, std::string& out) {
    const bool padCr = !local_[binary];
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (outAfterCr_ && byte != '\n' && padCr) out += '\0';
        outAfterCr_ = byte == '\r';
        out += c;
        if (byte == iac) out += c;
    }
}

void TelnetCodec::finish(std::string& out) {
    if (outAfterCr_ && !local_[binary]) out += '\0';
    outAfterCr_ = false;
}

void TelnetCodec::negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
    const bool wantOn = verb == doVerb || verb == will;
    if (verb == doVerb || verb == dont)
        answer(local_[option], wantOn, acceptLocal(option), will, wont, option, replies);
    else
        answer(remote_[option], wantOn, acceptRemote(option), doVerb, dont, option, replies);
}

void TelnetCodec::decode(std::string_view wire, std::string& keys, std::string& replies) {
    for (const char c : wire) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (in_) {
            case In::cr:
                // Enter comes as CR NUL or CR LF: the second byte is part of it.
                in_ = In::data;
                if (byte == 0 || byte == '\n') break;
                [[fallthrough]];
            case In::data:
                if (byte == iac) {
                    in_ = In::iac;
                } else {
                    keys += c;
                    if (byte == '\r') in_ = In::cr;
                }
                break;
            case In::iac:
                if (byte == iac) {
                    keys += c;
                    in_ = In::data;
                } else if (byte >= will) {
                    verb_ = byte;
                    in_ = In::verb;
                } else {
                    in_ = byte == sb ? In::sub : In::data;  // NOP, AYT, GA and the rest: dropped
                }
                break;
            case In::verb:
                negotiate(verb_, byte, replies);
                in_ = In::data;
                break;
            case In::sub:
                if (byte == iac) in_ = In::subIac;
                break;
            case In::subIac:
                in_ = byte == se ? In::data : In::sub;
                break;
        }
    }
}
