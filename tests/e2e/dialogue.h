#pragma once
// A stretch of a session as a table of turns: what the caller sends, then what the caller must
// see. A test reads as the session goes, and a failing turn names itself and what arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_process.h"
#include "tmux_session.h"

struct Turn {
    std::string send;    // nothing: the caller only waits
    std::string expect;  // nothing: the caller does not wait
    // The list menu drops what was typed before its question, so its answer waits a moment.
    bool afterAPause = false;
};

// What the list menu is answered, as a turn.
Turn listMenuAnswer(const std::string& answer, const std::string& expect);

// On a line: a turn that sends looks only at what arrives after it, so `received` holds what the
// last such turn brought.
::testing::AssertionResult plays(CallerEnd& caller, const std::vector<Turn>& turns);

// On the sysop's terminal, where each CR of a turn is the Enter key and `expect` is looked for on
// the screen.
::testing::AssertionResult plays(TmuxSession& tty, const std::vector<Turn>& turns);
