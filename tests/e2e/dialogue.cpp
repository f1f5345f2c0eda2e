/*
 * Plays a table of turns against the door, over the caller's socket or in a tmux terminal, and
 * stops at the first turn whose expected text does not arrive. Both forms keep one order: the
 * pause if asked for, the sending, then the wait. A failure quotes the turn along with the bytes
 * received or the captured screen.
 */
#include "dialogue.h"

#include <chrono>
#include <thread>

namespace {

void pauseIfAsked(const Turn& turn) {
    if (turn.afterAPause) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

::testing::AssertionResult unanswered(const Turn& turn, const std::string& shown) {
    return ::testing::AssertionFailure() << "sent \"" << visible(turn.send) << "\", then waited in vain for \""
                                         << visible(turn.expect) << "\" in:\n"
                                         << shown;
}

}  // namespace

Turn listMenuAnswer(const std::string& answer, const std::string& expect) { return {answer, expect, true}; }

::testing::AssertionResult plays(CallerEnd& caller, const std::vector<Turn>& turns) {
    for (const Turn& turn : turns) {
        pauseIfAsked(turn);
        if (!turn.send.empty()) {
            caller.received.clear();
            caller.send(turn.send);
        }
        if (!turn.expect.empty() && !caller.waitFor(turn.expect)) return unanswered(turn, visible(caller.received));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult plays(TmuxSession& tty, const std::vector<Turn>& turns) {
    for (const Turn& turn : turns) {
        pauseIfAsked(turn);
        std::size_t from = 0;
        // "1\r" types "1" and presses Enter, and a lone "\r" only presses Enter. Without a CR,
        // `enter` is npos: substr takes the rest, and the loop ends with no Enter pressed.
        for (std::size_t enter = turn.send.find('\r'); from < turn.send.size(); enter = turn.send.find('\r', from)) {
            const std::string text = turn.send.substr(from, enter - from);
            if (!text.empty()) tty.type(text);
            if (enter == std::string::npos) break;
            tty.press("Enter");
            from = enter + 1;
        }
        if (!turn.expect.empty() && !tty.waitFor(turn.expect)) return unanswered(turn, tty.capture());
    }
    return ::testing::AssertionSuccess();
}
