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
            hangup.join();
            std::_Exit(line.kit->takeCarrierLoss() && line.silent(50) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
