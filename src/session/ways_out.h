#pragma once
#include <cstdint>
#include <string_view>

#include "records/startup_failure.h"

struct Door;

// The message the screen shows for a start-up failure; empty for none.
std::string_view startupFailureMessage(StartupFailure failure);

// A way out that the caller did not choose, in words: in the log, and as one line on standard
// error for the sysop where that is not the caller's line.
void logWayOut(Door& door, std::string_view what);

// Every way out ends in endSession, which returns the program's exit status (always 0).
int reportFatal(Door& door);
int onCarrierLost(Door& door);
int onTimeExpired(Door& door);
int onCallerIdle(Door& door);
// The detail, what failed in words, goes to the sysop's log only; the screen shows the code.
int onError(Door& door, std::int16_t code, std::string_view detail = {});
int endSession(Door& door);
