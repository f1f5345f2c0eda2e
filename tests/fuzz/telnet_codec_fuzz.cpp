// The telnet codec fed arbitrary wire bytes, cut into reads where the input says. Whatever the
// cuts, the caller's keys, the answers and the options agreed are those of one read; an option
// changes only with the answer that announces it; a caller's end that keeps the same rules,
// changing its mind as the input says, ends at rest and agreeing with the door (no loop); a
// subnegotiation hides whatever it carries; and any text the door sends has each CR followed by
// LF or NUL (but where binary is agreed) and, read back by a telnet end, is the text again, but
// for telnet's Enter (CR LF, and CR NUL once binary is agreed, are one CR).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "comm/telnet_codec.h"

namespace {

constexpr unsigned char iac = 255;
constexpr unsigned char will = 251;
constexpr unsigned char wont = 252;
constexpr unsigned char doVerb = 253;
constexpr unsigned char dont = 254;

// The line of the check that failed, for whoever reads the crash.
void check(bool holds, int line = __builtin_LINE()) {
    if (holds) return;
    std::fprintf(stderr, "telnet_codec_fuzz.cpp:%d: the check failed\n", line);
    std::abort();
}

struct Decoded {
    std::string keys;
    std::string replies;
};

void checkSameOptions(const TelnetCodec& a, const TelnetCodec& b) {
    for (int option = 0; option < 256; ++option) {
        const auto o = static_cast<std::uint8_t>(option);
        check(a.localOn(o) == b.localOn(o) && a.remoteOn(o) == b.remoteOn(o));
    }
}

// The options as the door's answers so far have announced them.
struct Announced {
    std::array<bool, 256> local{};
    std::array<bool, 256> remote{};

    void take(const std::string& replies) {
        for (std::size_t at = 0; at + 2 < replies.size(); at += 3) {
            const auto verb = static_cast<unsigned char>(replies[at + 1]);
            const auto option = static_cast<std::uint8_t>(replies[at + 2]);
            (verb == will || verb == wont ? local : remote)[option] = verb == will || verb == doVerb;
        }
    }
    void checkMatches(const TelnetCodec& codec) const {
        for (int option = 0; option < 256; ++option) {
            const auto o = static_cast<std::uint8_t>(option);
            check(local[o] == codec.localOn(o) && remote[o] == codec.remoteOn(o));
        }
    }
};

// A byte at a time: each byte brings at most one answer, a whole one, and where it announces a
// change the option was the other way before.
Decoded decodeByteByByte(TelnetCodec& codec, const std::string& wire) {
    Decoded got;
    for (const char c : wire) {
        const TelnetCodec before = codec;
        std::string replies;
        codec.decode(std::string_view(&c, 1), got.keys, replies);
        if (replies.empty()) continue;
        check(replies.size() == 3 && static_cast<unsigned char>(replies[0]) == iac);
        const auto verb = static_cast<unsigned char>(replies[1]);
        const auto option = static_cast<std::uint8_t>(replies[2]);
        switch (verb) {
            case will: check(!before.localOn(option)); break;
            case doVerb: check(!before.remoteOn(option)); break;
            case wont:
            case dont: break;  // a refusal, or an option turned off
            default: check(false);
        }
        got.replies += replies;
    }
    return got;
}

// A caller's end that keeps RFC 1143's rules for what it asks itself: a request only from a state
// at rest, a change of mind while one is pending queued, never an answer to a request that
// changes nothing. `him` is what it wants at the door's end (DO, DONT), `us` at its own (WILL,
// WONT); the door starts nothing, so the peer is never asked anything.
class Rfc1143Peer {
public:
    enum State : std::uint8_t { no, yes, wantNo, wantYes };

    // The peer wants the option on or off at the door's end (himSide) or at its own.
    void want(bool himSide, std::uint8_t option, bool on) {
        Side& side = himSide ? him_[option] : us_[option];
        const unsigned char ask = himSide ? (on ? doVerb : dont) : (on ? will : wont);
        switch (side.state) {
            case no:
                if (on) side = {wantYes, false}, send(ask, option);
                break;
            case yes:
                if (!on) side = {wantNo, false}, send(ask, option);
                break;
            case wantNo: side.opposite = on; break;
            case wantYes: side.opposite = !on; break;
        }
    }

    // The door's bytes, in whole commands; nothing else may come from it.
    void take(const std::string& wire) {
        check(wire.size() % 3 == 0);
        for (std::size_t at = 0; at < wire.size(); at += 3) {
            check(static_cast<unsigned char>(wire[at]) == iac);
            const auto verb = static_cast<unsigned char>(wire[at + 1]);
            const auto option = static_cast<std::uint8_t>(wire[at + 2]);
            const bool himSide = verb == will || verb == wont;
            check(himSide || verb == doVerb || verb == dont);
            answered(himSide ? him_[option] : us_[option], verb == will || verb == doVerb, himSide, option);
        }
    }

    std::string toDoor;

    // At rest, and what it believes of both ends matches the door's own state.
    void checkAgrees(const TelnetCodec& door) const {
        for (int option = 0; option < 256; ++option) {
            const auto o = static_cast<std::uint8_t>(option);
            check(him_[o].state == (door.localOn(o) ? yes : no) && !him_[o].opposite);
            check(us_[o].state == (door.remoteOn(o) ? yes : no) && !us_[o].opposite);
        }
    }

private:
    struct Side {
        State state = no;
        bool opposite = false;
    };

    void send(unsigned char verb, std::uint8_t option) {
        toDoor += static_cast<char>(iac);
        toDoor += static_cast<char>(verb);
        toDoor += static_cast<char>(option);
    }

    // An answer of the door's: an agreement (WILL, DO) or a refusal (WONT, DONT).
    void answered(Side& side, bool agreed, bool himSide, std::uint8_t option) {
        const unsigned char askOn = himSide ? doVerb : will;
        const unsigned char askOff = himSide ? dont : wont;
        switch (side.state) {
            case no:
                check(!agreed);  // an offer the peer never asked for: the door started something
                break;
            case yes:
                if (!agreed) side = {no, false}, send(askOff, option);  // the door turned it off: confirmed
                break;
            case wantNo:
                check(!agreed);  // asked to turn it off, the door must
                if (side.opposite) side = {wantYes, false}, send(askOn, option);
                else side = {no, false};
                break;
            case wantYes:
                if (agreed && side.opposite) side = {wantNo, false}, send(askOff, option);
                else side = {agreed ? yes : no, false};
                break;
        }
    }

    std::array<Side, 256> him_{};
    std::array<Side, 256> us_{};
};

// A fresh door and such a peer, the peer changing its mind where the input says and the bytes
// crossing in pieces, in either order: once everything is across, both are at rest and agree,
// and the door has nothing to say to requests for what holds already.
void negotiateWithAPeer(FuzzedDataProvider& in) {
    TelnetCodec door;
    Rfc1143Peer peer;
    std::string toPeer;
    std::string keys;
    const int steps = in.ConsumeIntegralInRange(0, 24);
    for (int step = 0; step < steps; ++step) {
        const auto choice = in.ConsumeIntegral<std::uint8_t>();
        const auto option = in.ConsumeIntegral<std::uint8_t>();
        switch (choice % 3) {
            case 0:
                peer.want((choice & 4) != 0, option % 8 == 7 ? option : option % 8, (choice & 8) != 0);
                break;
            case 1: {  // some of what the peer sent reaches the door
                const std::size_t part = std::min<std::size_t>(option % 8, peer.toDoor.size());
                door.decode(std::string_view(peer.toDoor).substr(0, part), keys, toPeer);
                peer.toDoor.erase(0, part);
                break;
            }
            default: {  // the door's whole answers reach the peer
                const std::size_t part = toPeer.size() - toPeer.size() % 3;
                peer.take(toPeer.substr(0, part));
                toPeer.erase(0, part);
                break;
            }
        }
    }
    for (int round = 0; round < 4 && !(peer.toDoor.empty() && toPeer.empty()); ++round) {
        door.decode(peer.toDoor, keys, toPeer);
        peer.toDoor.clear();
        peer.take(toPeer);
        toPeer.clear();
    }
    check(peer.toDoor.empty() && toPeer.empty() && keys.empty());
    peer.checkAgrees(door);

    // A request for what already holds changes nothing, and is never answered.
    std::string same;
    for (int option = 0; option < 256; ++option) {
        const auto o = static_cast<std::uint8_t>(option);
        for (const unsigned char verb : {door.localOn(o) ? doVerb : dont, door.remoteOn(o) ? will : wont}) {
            same += static_cast<char>(iac);
            same += static_cast<char>(verb);
            same += static_cast<char>(o);
        }
    }
    door.decode(same, keys, toPeer);
    check(toPeer.empty() && keys.empty());
    peer.checkAgrees(door);
}

// The text as a telnet end takes it in: Enter comes out as one CR.
std::string asRead(const std::string& text, bool binary) {
    std::string keys;
    bool afterCr = false;
    for (const char c : text) {
        if (afterCr && (c == '\n' || (binary && c == '\0'))) {
            afterCr = false;
            continue;
        }
        afterCr = c == '\r';
        keys += c;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool binary = in.ConsumeBool();
    negotiateWithAPeer(in);
    std::vector<std::string> pieces;
    std::string wire;
    while (in.remaining_bytes() > 0) {
        pieces.push_back(in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 40)));
        wire += pieces.back();
    }

    TelnetCodec whole;
    Decoded once;
    whole.decode(wire, once.keys, once.replies);

    // After every read the options are where the answers said, so none moves unannounced.
    TelnetCodec cut;
    Decoded inPieces;
    Announced announced;
    for (const std::string& piece : pieces) {
        std::string replies;
        cut.decode(piece, inPieces.keys, replies);
        announced.take(replies);
        announced.checkMatches(cut);
        inPieces.replies += replies;
    }
    check(inPieces.keys == once.keys && inPieces.replies == once.replies);
    checkSameOptions(cut, whole);

    TelnetCodec single;
    const Decoded bytes = decodeByteByByte(single, wire);
    check(bytes.keys == once.keys && bytes.replies == once.replies);
    checkSameOptions(single, whole);

    // The same bytes, 255 doubled, as a subnegotiation's parameters: nothing of them is a key.
    {
        std::string sub = "\xff\xfa";
        for (const char c : wire) {
            sub += c;
            if (static_cast<unsigned char>(c) == iac) sub += c;
        }
        sub += "\xff\xf0";
        TelnetCodec codec;
        Decoded got;
        codec.decode(sub, got.keys, got.replies);
        check(got.keys.empty() && got.replies.empty());
        checkSameOptions(codec, TelnetCodec());
    }

    // The same bytes as text the door sends, in the same pieces, with or without binary agreed.
    TelnetCodec sender;
    if (binary) {
        std::string ignored;
        std::string agreed;
        sender.decode("\xff\xfd", ignored, agreed);
        sender.decode(std::string(1, '\0'), ignored, agreed);
        check(sender.localOn(0) && ignored.empty());
    }
    TelnetCodec sameSender = sender;
    std::string sent;
    for (const std::string& piece : pieces) sender.encode(piece, sent);
    sender.finish(sent);
    std::string sentWhole;
    sameSender.encode(wire, sentWhole);
    sameSender.finish(sentWhole);
    check(sent == sentWhole);

    if (!binary) {
        for (std::size_t at = sent.find('\r'); at != std::string::npos; at = sent.find('\r', at + 1))
            check(at + 1 < sent.size() && (sent[at + 1] == '\n' || sent[at + 1] == '\0'));
    }
    TelnetCodec receiver;
    Decoded back;
    receiver.decode(sent, back.keys, back.replies);
    check(back.replies.empty() && back.keys == asRead(wire, binary));
    checkSameOptions(receiver, TelnetCodec());
    return 0;
}
