#pragma once
#include <cstdint>

struct Door;

// Every way out ends in endSession, which returns the program's exit status (always 0).
int reportFatal(Door& door);
int onCarrierLost(Door& door);
int onTimeExpired(Door& door);
int onError(Door& door, std::int16_t code);
int endSession(Door& door);
