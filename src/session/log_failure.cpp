/*
 * Prints the stored log failure locally, then clears it so a later call returns at once.
 */
#include "session/log_failure.h"

#include "records/door.h"
#include "terminal/output.h"

void showLogFailure(Door& door) {
    if (door.logFailure.empty()) return;
    localNotice(door, " Unable to open the log (ZANDROFT_LOG) " + door.logFailure);
    door.logFailure.clear();
}
