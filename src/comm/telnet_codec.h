#pragma once
// comm/: the telnet protocol on a line that carries it raw, where the door itself is the telnet
// end: 255 escaped and CR padded on the way out, commands taken out of the caller's keys on the
// way in, and option requests answered as RFC 1143 has it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TelnetCodec {
public:
    // Appends text to out as the wire must carry it. A CR that ends text is sent at once; the
    // NUL that pads it comes with the next byte that is not an LF, or from finish().
    void encode(std::string_view text, std::string& out);
    // The NUL still owed to a CR that ended the last text, for a line about to close.
    void finish(std::string& out);

    // Takes wire bytes in, in any pieces: the caller's keys go to keys, the answers that the
    // negotiation calls for go to replies, to be sent unencoded.
    void decode(std::string_view wire, std::string& keys, std::string& replies);

    // Whether the option is on at the door's end (WILL agreed) or at the caller's (DO agreed).
    bool localOn(std::uint8_t option) const { return local_[option]; }
    bool remoteOn(std::uint8_t option) const { return remote_[option]; }

private:
    enum class In : std::uint8_t { data, cr, iac, verb, sub, subIac };
    void negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

    In in_ = In::data;
    std::uint8_t verb_ = 0;
    bool outAfterCr_ = false;
    // The door starts no negotiation, so each option is only ever on or off: a request that
    // matches the state is already agreed and gets no answer, which is what ends every loop.
    std::array<bool, 256> local_{};
    std::array<bool, 256> remote_{};
};
