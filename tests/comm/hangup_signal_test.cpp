#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "caller_line.h"
#include "host/signals.h"

using namespace std::chrono_literals;

namespace {

constexpr char xoffByte = '\x13';
constexpr char xonByte = '\x11';

// The signal flags cannot be cleared, so each case runs in a child process of its own.
TEST(KitHangupSignal, SighupAloneIsCarrierLoss) {
    EXPECT_EXIT(
        {
            alarm(5);
            signals::install();
            CallerLine line(LineKind::ptyStdio);  // the pty stays open, as some hosts keep it
            line.open();
            bool before = line.kit->comCharWaiting() == 0 && !line.kit->takeCarrierLoss();
            std::raise(SIGHUP);
            bool after = line.kit->comCharWaiting() == 0 && line.kit->takeCarrierLoss();
            line.kit->comSendText("x");
            bool sending = line.kit->takeCarrierLoss() && line.silent(50);
            std::_Exit(before && after && sending ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(KitHangupSignal, SighupWakesASendHeldByXoff) {
    EXPECT_EXIT(
        {
            alarm(5);
            signals::install();
            CallerLine line(LineKind::socketStdio);
            line.open(1);
            line.type(std::string(1, xoffByte));
            std::thread hangup([] {
                std::this_thread::sleep_for(100ms);
                kill(getpid(), SIGHUP);
            });
            line.kit->comSendText("held");
            line.kit->comSendPending();
            hangup.join();
            std::_Exit(line.kit->takeCarrierLoss() && line.silent(50) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// SIGTERM ends a write-out that XOFF holds without calling it a loss, and what was held goes
// with the next write-out once the line takes it: the closing lines still reach the caller. So
// for a short text, gathered, and for those of half a batch or more, which go to the line at once.
TEST(KitHangupSignal, SigtermEndsAHeldWriteOutAndKeepsTheRest) {
    auto filled = [](std::size_t size) {
        std::string text(size, 'h');
        for (std::size_t i = 0; i < size; i += 61) text[i] = static_cast<char>('a' + i % 26);
        return text;
    };
    for (const std::string& text : {std::string("held"), filled(40 * 1024), filled(100 * 1024)}) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes");
        EXPECT_EXIT(
            {
                alarm(5);
                signals::install();
                CallerLine line(LineKind::socketStdio);
                line.open(1);
                line.type(std::string(1, xoffByte));
                std::thread terminate([] {
                    std::this_thread::sleep_for(100ms);
                    kill(getpid(), SIGTERM);
                });
                line.kit->comSendText(text);
                line.kit->comSendPending();
                terminate.join();
                const bool noLoss = !line.kit->takeCarrierLoss() && line.silent(50);
                line.type(std::string(1, xonByte));
                std::this_thread::sleep_for(50ms);
                line.kit->comSendPending();
                std::_Exit(noLoss && line.received(text.size()) == text ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// What ends a session whose caller stopped reading while the kit writes out a full batch.
enum class Stop { farSideHangsUp, sighup, sigterm, sigtermBeforeOpen };

struct StuckCase {
    LineKind kind;
    Stop by;
};

std::string stuckName(const ::testing::TestParamInfo<StuckCase>& param) {
    static const char* const stops[] = {"FarSideHangsUp", "Sighup", "Sigterm", "SigtermBeforeOpen"};
    return kindName(param.param.kind) + stops[static_cast<int>(param.param.by)];
}

void PrintTo(const StuckCase& c, std::ostream* os) { *os << kindName(c.kind) << " " << static_cast<int>(c.by); }

class StuckCaller : public ::testing::TestWithParam<StuckCase> {};

// The line fills and the write-out sleeps (in the kernel on a pty, in a poll elsewhere); each way
// out wakes it, the kit keeps taking sends without waiting again, closing does not block behind
// the stalled caller either, and the host's descriptors come back with their flags as found. A
// hang-up is a carrier loss; SIGTERM is not.
TEST_P(StuckCaller, AWriteOutBehindAStalledCallerEndsInOrder) {
    const StuckCase c = GetParam();
    EXPECT_EXIT(
        {
            alarm(5);
            signals::install();
            CallerLine line(c.kind);
            const int flagsIn = line.kitIn() >= 0 ? fcntl(line.kitIn(), F_GETFL) : 0;
            const int flagsOut = line.kitOut() >= 0 ? fcntl(line.kitOut(), F_GETFL) : 0;
            if (c.by == Stop::sigtermBeforeOpen) std::raise(SIGTERM);
            line.open();
            std::thread stopper([&] {
                // Only the sending thread may take the signal, as in the single-threaded door.
                sigset_t mine;
                sigemptyset(&mine);
                sigaddset(&mine, SIGHUP);
                sigaddset(&mine, SIGTERM);
                pthread_sigmask(SIG_BLOCK, &mine, nullptr);
                std::this_thread::sleep_for(200ms);
                if (c.by == Stop::farSideHangsUp) line.hangUp();
                if (c.by == Stop::sighup) kill(getpid(), SIGHUP);
                if (c.by == Stop::sigterm) kill(getpid(), SIGTERM);
            });
            // Far more than any line holds: 80-column lines, as a search where every line matches.
            const std::string board(78, 'B');
            for (int i = 0; i < 50000; ++i) line.kit->comSendText(board + "\r\n");
            stopper.join();
            const bool lost = line.kit->takeCarrierLoss();
            line.kit->comClose();
            const bool flagsBack = (line.kitIn() < 0 || fcntl(line.kitIn(), F_GETFL) == flagsIn) &&
                                   (line.kitOut() < 0 || fcntl(line.kitOut(), F_GETFL) == flagsOut);
            const bool lossAsExpected = lost == (c.by == Stop::farSideHangsUp || c.by == Stop::sighup);
            std::_Exit(flagsBack && lossAsExpected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

std::vector<StuckCase> stuckCases() {
    std::vector<StuckCase> cases;
    for (LineKind kind : {LineKind::ptyDevice, LineKind::ptyStdio, LineKind::socketStdio, LineKind::pipeStdio})
        for (Stop by : {Stop::farSideHangsUp, Stop::sighup, Stop::sigterm, Stop::sigtermBeforeOpen})
            cases.push_back({kind, by});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, StuckCaller, ::testing::ValuesIn(stuckCases()), stuckName);

}  // namespace
