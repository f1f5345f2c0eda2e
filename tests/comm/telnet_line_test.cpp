// A raw telnet line: with ZANDROFT_TELNET=yes the kit is the door's telnet end on every kind of
// line; without it every byte passes as it is.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <unistd.h>

#include "caller_line.h"

using namespace std::string_literals;

namespace {

std::string paramName(const ::testing::TestParamInfo<LineKind>& param) { return kindName(param.param); }

class TelnetLine : public ::testing::TestWithParam<LineKind> {
protected:
    void SetUp() override { alarm(20); }
    void TearDown() override { alarm(0); }
};

INSTANTIATE_TEST_SUITE_P(Kinds, TelnetLine, ::testing::Values(LineKind::ptyStdio, LineKind::socketStdio), paramName);

const std::string listLine = "212-555-1234  Caf\xff Board\r\n";

// The caller's keys, with a negotiation and a 255 split across the caller's writes.
void typeInPieces(const CallerLine& line) {
    const std::string pieces[] = {"1\xff", "\xfd", "\x01" "2\xff", "\xff" "3\r", "\0"s, "\xff\xfa\x18\x00VT"s, "100\xff",
                                  "\xf0" "4\r\n"};
    for (const std::string& piece : pieces) {
        line.type(piece);
        usleep(20 * 1000);  // each piece a read of its own
    }
}

TEST_P(TelnetLine, TheKitSpeaksTelnetWhenAsked) {
    CallerLine line(GetParam(), {{"ZANDROFT_TELNET", "yes"}});
    line.open();
    line.kit->comSendTexts({listLine, "\r"});
    line.kit->comSendText("More? ");
    line.kit->comSendPending();
    const std::string wire = "212-555-1234  Caf\xff\xff Board\r\n\r\0More? "s;
    EXPECT_EQ(line.received(wire.size()), wire);

    typeInPieces(line);
    EXPECT_EQ(line.drainKit(), "12\xff" "3\r4\r");
    // DO ECHO was agreed, once.
    EXPECT_EQ(line.received(3), "\xff\xfb\x01");
    line.kit->comSendChar(0xff);
    EXPECT_EQ(line.received(2), "\xff\xff");
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}

// Enter is taken once: a Ctrl-J the caller types after it is a key of its own.
TEST_P(TelnetLine, AKeyAfterEnterIsKept) {
    CallerLine line(GetParam(), {{"ZANDROFT_TELNET", "yes"}});
    line.open();
    line.type("5\r\n\n6\r\0\0"s);
    EXPECT_EQ(line.drainKit(), "5\r\n6\r\0"s);
}

TEST_P(TelnetLine, WithoutTheSettingEveryBytePassesAsItIs) {
    CallerLine line(GetParam(), {{"ZANDROFT_TELNET", "no"}});
    line.open();
    line.kit->comSendTexts({listLine, "\r"});
    line.kit->comSendPending();
    EXPECT_EQ(line.received(listLine.size() + 1), listLine + "\r");
    line.type("1\xff\xfd\x01" "2");
    EXPECT_EQ(line.drainKit(), "1\xff\xfd\x01" "2");
    EXPECT_TRUE(line.silent(100));
}

}  // namespace
