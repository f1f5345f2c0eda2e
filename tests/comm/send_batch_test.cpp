// The kit gathers what is sent and writes it out in large pieces: when its buffer fills, when the
// oldest byte has waited 50 ms, and before every call that waits or reads.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "caller_line.h"

using namespace std::chrono_literals;

namespace {

const bool sigpipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);  // as the program does: a write error is the hang-up
    return true;
}();

std::string paramName(const ::testing::TestParamInfo<LineKind>& param) { return kindName(param.param); }

class Batch : public ::testing::TestWithParam<LineKind> {
protected:
    void SetUp() override { alarm(20); }
    void TearDown() override { alarm(0); }
};

INSTANTIATE_TEST_SUITE_P(Kinds, Batch,
                         ::testing::Values(LineKind::ptyDevice, LineKind::ptyStdio, LineKind::socketStdio,
                                           LineKind::pipeStdio),
                         paramName);

std::string boardLine(int i) {
    std::string line = "212-555-" + std::to_string(1000 + i % 9000) + "  Board " + std::to_string(i);
    line.resize(78, ' ');
    return line + "\r\n";
}

// Many small sends, as a search makes them, arrive whole and in order, in a small fraction of
// the writes that one write per send would take.
TEST_P(Batch, ManySmallSendsGoOutInFewWritesInOrder) {
    CallerLine line(GetParam());
    line.open();
    constexpr int lines = 20000;
    std::string expected;
    for (int i = 0; i < lines; ++i) expected += "\x1b[1;36;40m" + boardLine(i);
    std::string got;
    std::thread reader([&] { got = line.received(expected.size()); });
    for (int i = 0; i < lines; ++i) {
        line.kit->comSendText("\x1b[1;36;40m");
        line.kit->comSendText(boardLine(i));
    }
    line.kit->comSendPending();
    reader.join();
    EXPECT_TRUE(got == expected) << "received " << got.size() << " of " << expected.size();
    const LineCounts counts = line.kit->lineCounts();
    EXPECT_EQ(counts.bytesSent, expected.size());
    EXPECT_LT(counts.writeCalls, static_cast<std::uint64_t>(2 * lines) / 20) << counts.writeCalls << " writes";
    // A pty's writes block, so each 64 KiB batch goes in one, however slowly the caller reads; a
    // socket's or pipe's may be cut short by a full buffer.
    if (GetParam() == LineKind::ptyDevice || GetParam() == LineKind::ptyStdio) {
        EXPECT_LE(counts.writeCalls, expected.size() / (64 * 1024) + 1) << counts.writeCalls << " writes";
    }
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}

// Each call that waits, reads or ends the line first writes out what was gathered.
TEST_P(Batch, GatheredTextGoesOutBeforeEveryWaitOrRead) {
    struct Case {
        const char* what;
        std::function<void(SerialKit&)> call;
        std::string expected;
    };
    const Case cases[] = {
        {"comCharWaiting", [](SerialKit& kit) { kit.comCharWaiting(); }, "abc"},
        {"comReadChar", [](SerialKit& kit) { kit.comReadChar(); }, "abc"},
        {"comFlushInput", [](SerialKit& kit) { kit.comFlushInput(); }, "abc"},
        {"comSendChar", [](SerialKit& kit) { kit.comSendChar('d'); }, "abcd"},
        {"comSendPending", [](SerialKit& kit) { kit.comSendPending(); }, "abc"},
        {"comClose", [](SerialKit& kit) { kit.comClose(); }, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallerLine line(GetParam());
        line.open();
        line.kit->comSendText("ab");
        line.kit->comSendText("c");
        EXPECT_TRUE(line.silent(60)) << "a short text went out at once";
        c.call(*line.kit);
        EXPECT_EQ(line.received(c.expected.size()), c.expected);
    }
}

// A search that finds little makes no other kit call for a long time; its carrier checks write
// out text that has waited 50 ms, and only that.
TEST_P(Batch, CarrierCheckWritesOutAgedText) {
    CallerLine line(GetParam());
    line.open();
    const auto handed = std::chrono::steady_clock::now();
    line.kit->comSendText("first match\r\n");
    line.kit->comCheckCarrier();
    // A runner that stalled here for 50 ms has aged the text already: only a prompt check tells.
    if (std::chrono::steady_clock::now() - handed < 40ms) {
        EXPECT_TRUE(line.silent(20)) << "written out before it was 50 ms old";
    }
    std::this_thread::sleep_for(60ms);
    line.kit->comCheckCarrier();
    EXPECT_EQ(line.received(13), "first match\r\n");
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}

// The carrier check neither reads nor waits: what the caller typed is still there afterwards,
// and a hang-up is found with nothing to read or send.
TEST_P(Batch, CarrierCheckFindsAHangUpWithoutReading) {
    CallerLine line(GetParam());
    line.open();
    line.type("x");
    std::this_thread::sleep_for(50ms);
    line.kit->comCheckCarrier();
    EXPECT_FALSE(line.kit->takeCarrierLoss());
    EXPECT_EQ(line.drainKit(), "x");
    line.hangUp();
    std::this_thread::sleep_for(50ms);
    line.kit->comCheckCarrier();
    EXPECT_TRUE(line.kit->takeCarrierLoss());
}

// A loss is found when the gathered text goes out, not when it is handed over, whichever call
// writes it out; after that the kit takes nothing more.
TEST_P(Batch, HangUpIsFoundWhenTheBufferGoesOut) {
    struct Case {
        const char* what;
        std::function<void(SerialKit&)> writeOut;
    };
    const Case cases[] = {
        {"comSendPending", [](SerialKit& kit) { kit.comSendPending(); }},
        {"comSendChar", [](SerialKit& kit) { EXPECT_EQ(kit.comSendChar('x'), 0); }},
        {"comSendChars", [](SerialKit& kit) { EXPECT_EQ(kit.comSendChars("\b \b"), 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallerLine line(GetParam());
        line.open();
        line.hangUp();
        line.kit->comSendText("to nobody");
        EXPECT_FALSE(line.kit->takeCarrierLoss());
        c.writeOut(*line.kit);
        EXPECT_TRUE(line.kit->takeCarrierLoss());
        line.kit->comSendText("more");
        EXPECT_TRUE(line.kit->takeCarrierLoss()) << "a dead line records every later send";
    }
}

// A text larger than the buffer goes out as it is, behind what was gathered before it.
TEST_P(Batch, ALongTextFollowsWhatWasGathered) {
    CallerLine line(GetParam());
    line.open();
    std::string longText(300000, 'L');
    for (std::size_t i = 0; i < longText.size(); i += 97) longText[i] = static_cast<char>('a' + i % 26);
    const std::string expected = "head\r\n" + longText + "tail";
    std::string got;
    std::thread reader([&] { got = line.received(expected.size()); });
    line.kit->comSendText("head\r\n");
    line.kit->comSendText(longText);
    line.kit->comSendText("tail");
    line.kit->comClose();
    reader.join();
    EXPECT_TRUE(got == expected) << "received " << got.size() << " of " << expected.size();
}

}  // namespace

// An erase's bytes go after what was gathered, in one write, as comSendChar would send them one
// by one; a hang-up is told by the count alone, as comSendChar tells it by its result.
TEST_P(Batch, CharsGoOutInOneWriteAfterTheGatheredText) {
    CallerLine line(GetParam());
    line.open();
    line.kit->comSendText("prompt");
    std::string erase;
    for (int i = 0; i < 33; ++i) erase += "\b \b";
    const std::uint64_t before = line.kit->lineCounts().writeCalls;
    EXPECT_EQ(line.kit->comSendChars(erase), erase.size());
    EXPECT_EQ(line.received(6 + erase.size()), "prompt" + erase);
    EXPECT_EQ(line.kit->lineCounts().writeCalls - before, 2u) << "the prompt, then the whole erase";
    EXPECT_FALSE(line.kit->takeCarrierLoss());

    line.hangUp();
    EXPECT_EQ(line.kit->comSendChars(erase), 0u);
    EXPECT_FALSE(line.kit->takeCarrierLoss());
}
