#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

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
// with the next write-out once the line takes it: the closing lines still reach the caller.
TEST(KitHangupSignal, SigtermEndsAHeldWriteOutAndKeepsTheRest) {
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
            line.kit->comSendText("held");
            line.kit->comSendPending();
            terminate.join();
            const bool noLoss = !line.kit->takeCarrierLoss() && line.silent(50);
            line.type(std::string(1, xonByte));
            std::this_thread::sleep_for(50ms);
            line.kit->comSendPending();
            std::_Exit(noLoss && line.received(4) == "held" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
