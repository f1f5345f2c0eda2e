/*
 * Reports log trouble on the local screen; the opening failure is cleared once shown, so repeated
 * calls do not tell it again.
 */
#include "session/log_failure.h"

#include <string>

#include "records/door.h"
#include "terminal/output.h"

void showLogFailure(Door& door) {
    if (!door.logFailure.empty()) {
        localNotice(door, " Unable to open the log (ZANDROFT_LOG) " + door.logFailure);
        door.logFailure.clear();
    }
    if (std::string stopped = door.host.log.takeFailure(); !stopped.empty())
        localNotice(door, " Unable to write the log (ZANDROFT_LOG) " + stopped);
}
