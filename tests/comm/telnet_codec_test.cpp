/*
 * Checks TelnetCodec, which stands between the bytes on a telnet wire and the keys and text on the
 * door's side. decode takes wire bytes and adds to two strings, the keys and the replies to send
 * back; encode adds escaped text to the wire, and finish settles a CR left at the end. Two tables
 * pair input with expected output. The tests after them show that an option agreed through decode
 * changes what encode writes, and that two codecs answering each other fall silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/telnet_codec.h"

using namespace std::string_literals;

namespace {

struct Decoded {
    std::string keys;
    std::string replies;
};

// The wire bytes in the given pieces, through one codec.
Decoded decodeInPieces(const std::vector<std::string>& pieces) {
    // A new codec for each call starts with its options off, so the same wire can be decoded again
    // in other pieces and must give the same result.
    TelnetCodec codec;
    Decoded got;
    for (const std::string& piece : pieces) codec.decode(piece, got.keys, got.replies);
    return got;
}

struct DecodeCase {
    const char* what;
    std::string wire;
    std::string keys;
    std::string replies;
};

// A literal is broken after a hex escape when the next character is itself a hex digit, as in
// "\xff" "b", because the escape would swallow it. The s suffix keeps a NUL inside the string,
// which would otherwise end there. Requests are answered only when they change something or are
// refused: DO ECHO twice gives one WILL ECHO, while DO TERMINAL-TYPE twice gives two WONTs.
const DecodeCase decodeCases[] = {
    {"plain keys", "abc\r", "abc\r", ""},
    {"IAC IAC is one 255", "a\xff\xff" "b", "a\xff" "b", ""},
    {"CR NUL is one Enter", "1\r\0" "2"s, "1\r2", ""},
    {"CR LF is one Enter", "1\r\n2", "1\r2", ""},
    {"a CR and a key", "\rx", "\rx", ""},
    {"two Enters", "\r\0\r\n"s, "\r\r", ""},
    {"a lone LF stays", "\n", "\n", ""},
    {"NOP, AYT, GA and DM dropped", "a\xff\xf1" "b\xff\xf6" "c\xff\xf9" "d\xff\xf2", "abcd", ""},
    {"subnegotiation dropped", "x\xff\xfa\x18\x00VT100\xff\xf0y"s, "xy", ""},
    {"IAC IAC inside a subnegotiation", "\xff\xfa\x1f\xff\xff\x01\xff\xf0z", "z", ""},
    {"DO ECHO agreed", "\xff\xfd\x01", "", "\xff\xfb\x01"},
    {"DO SUPPRESS-GO-AHEAD agreed", "\xff\xfd\x03", "", "\xff\xfb\x03"},
    {"DO BINARY agreed", "\xff\xfd\x00"s, "", "\xff\xfb\x00"s},
    {"WILL BINARY agreed", "\xff\xfb\x00"s, "", "\xff\xfd\x00"s},
    {"DO TERMINAL-TYPE refused", "\xff\xfd\x18", "", "\xff\xfc\x18"},
    {"WILL ECHO refused", "\xff\xfb\x01", "", "\xff\xfe\x01"},
    {"WILL NAWS refused", "\xff\xfb\x1f", "", "\xff\xfe\x1f"},
    {"DONT on an option that is off: no answer", "\xff\xfe\x01", "", ""},
    {"WONT on an option that is off: no answer", "\xff\xfc\x18", "", ""},
    {"DO twice: one answer", "\xff\xfd\x01\xff\xfd\x01", "", "\xff\xfb\x01"},
    {"WILL twice: one answer", "\xff\xfb\x00\xff\xfb\x00"s, "", "\xff\xfd\x00"s},
    {"DO then DONT: agreed, then off", "\xff\xfd\x01\xff\xfe\x01\xff\xfe\x01", "", "\xff\xfb\x01\xff\xfc\x01"},
    {"WILL then WONT: agreed, then off", "\xff\xfb\x00\xff\xfc\x00"s, "", "\xff\xfd\x00\xff\xfe\x00"s},
    {"refused twice: answered each time, it stays off", "\xff\xfd\x18\xff\xfd\x18", "", "\xff\xfc\x18\xff\xfc\x18"},
    {"keys around a negotiation", "ab\xff\xfd\x03" "cd\r\0"s, "abcd\r", "\xff\xfb\x03"},
    {"a client's opening", "\xff\xfd\x03\xff\xfb\x18\xff\xfb\x1f\xff\xfd\x01\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0" "k"s, "k",
     "\xff\xfb\x03\xff\xfe\x18\xff\xfe\x1f\xff\xfb\x01"},
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

INSTANTIATE_TEST_SUITE_P(Wire, Decode, ::testing::ValuesIn(decodeCases));

// Whole, split once at every position, and a byte at a time: the pieces never matter.
TEST_P(Decode, KeysAndRepliesWhateverThePieces) {
    const DecodeCase& c = GetParam();
    const Decoded whole = decodeInPieces({c.wire});
    EXPECT_EQ(whole.keys, c.keys) << c.what;
    EXPECT_EQ(whole.replies, c.replies) << c.what;
    // Both ends are included, so an empty piece must change nothing. With "1\r\n2" split at 2, the
    // codec has to remember the CR from the first piece to drop the LF that opens the second.
    for (std::size_t at = 0; at <= c.wire.size(); ++at) {
        const Decoded split = decodeInPieces({c.wire.substr(0, at), c.wire.substr(at)});
        EXPECT_EQ(split.keys, c.keys) << c.what << ", split at " << at;
        EXPECT_EQ(split.replies, c.replies) << c.what << ", split at " << at;
    }
    std::vector<std::string> bytes;
    for (const char b : c.wire) bytes.emplace_back(1, b);
    const Decoded single = decodeInPieces(bytes);
    EXPECT_EQ(single.keys, c.keys) << c.what << ", a byte at a time";
    EXPECT_EQ(single.replies, c.replies) << c.what << ", a byte at a time";
}

struct EncodeCase {
    const char* what;
    // Each text is a separate call to encode on the same codec.
    std::vector<std::string> texts;
    std::string wire;
};

// A CR is padded with NUL unless LF follows, and the next byte may come in a later call: "line\r"
// then "\nnext" stays CR LF, while "a\r" then "b" gains a NUL between them.
const EncodeCase encodeCases[] = {
    {"plain text", {"abc"}, "abc"},
    {"255 doubled", {"a\xff" "b\xff"}, "a\xff\xff" "b\xff\xff"},
    {"CR LF unchanged", {"line\r\n"}, "line\r\n"},
    {"a bare CR padded", {"\r    \r"}, "\r\0    \r\0"s},
    {"CR then LF in the next text", {"line\r", "\nnext"}, "line\r\nnext"},
    {"CR then a key in the next text", {"a\r", "b"}, "a\r\0b"s},
    {"CR before 255", {"\r\xff"}, "\r\0\xff\xff"s},
    {"a list line with 255", {"212-555-1234  Caf\xff Board\r\n"}, "212-555-1234  Caf\xff\xff Board\r\n"},
};

class Encode : public ::testing::TestWithParam<EncodeCase> {};

INSTANTIATE_TEST_SUITE_P(Texts, Encode, ::testing::ValuesIn(encodeCases));

TEST_P(Encode, TheWireCarriesTheTextEscaped) {
    const EncodeCase& c = GetParam();
    TelnetCodec codec;
    std::string wire;
    for (const std::string& text : c.texts) codec.encode(text, wire);
    // With no further text to come, this pads a final CR, as the second one in "\r    \r".
    codec.finish(wire);
    EXPECT_EQ(wire, c.wire) << c.what;
}

// Once binary is agreed for what the door sends, a CR goes as it is; 255 is still doubled.
TEST(Telnet, BinaryAgreedSendsCrUnpaddedAndStillDoubles255) {
    TelnetCodec codec;
    Decoded got;
    codec.decode("\xff\xfd\x00"s, got.keys, got.replies);
    ASSERT_TRUE(codec.localOn(0));
    std::string wire;
    codec.encode("a\rb\xff\r", wire);
    codec.finish(wire);
    EXPECT_EQ(wire, "a\rb\xff\xff\r");
    // DONT BINARY switches the option off again, and padding returns with it. No finish is needed
    // here, since the x already shows that no LF follows.
    codec.decode("\xff\xfe\x00"s, got.keys, got.replies);
    EXPECT_FALSE(codec.localOn(0));
    wire.clear();
    codec.encode("\rx", wire);
    EXPECT_EQ(wire, "\r\0x"s);
}

// Two ends with this codec's rules trade requests until nothing is left to answer.
TEST(Telnet, TwoDoorsAnsweringEachOtherStop) {
    TelnetCodec a;
    TelnetCodec b;
    // First round: b agrees to BINARY both ways and to DO ECHO, and refuses WILL ECHO and
    // TERMINAL-TYPE. a agrees to BINARY too but refuses b's WILL ECHO. Second round: b finds
    // BINARY already on and answers only the DONT ECHO, with a WONT that a leaves unanswered.
    std::string toB = "\xff\xfb\x00\xff\xfd\x00\xff\xfd\x01\xff\xfb\x01\xff\xfd\x18"s;
    std::string keys;
    // The limit of ten rounds turns an endless exchange into a failed check instead of a hang.
    for (int round = 0; round < 10 && !toB.empty(); ++round) {
        std::string toA;
        b.decode(toB, keys, toA);
        toB.clear();
        a.decode(toA, keys, toB);
    }
    EXPECT_TRUE(toB.empty());
    EXPECT_TRUE(keys.empty());
}

}  // namespace
