/*
 * Lends one door on inert host parts to each check in turn, so the configuration read by the first
 * is there for the lists and host settings.
 */
#include "check/node_check.h"

#include "check/configuration_check.h"
#include "check/drop_file_check.h"
#include "check/host_settings_check.h"
#include "check/inert_host.h"
#include "check/list_entry_check.h"
#include "check/report.h"
#include "host/system_clock.h"
#include "host/system_environment.h"
#include "records/door.h"

int checkNode(Report& report) {
    SystemClock clock;
    InertKeyboard keyboard;
    InertView view;
    InertKit kit;
    Door door{Host{clock, keyboard, view, kit, noEventLog(), systemEnvironment()}};

    // An unusable configuration skips only the lists; the later checks still run.
    if (checkConfiguration(door, report)) {
        for (int n = 1; n <= door.config.listCount; ++n) checkListEntry(door, n, report);
    }
    const bool callerKnown = checkDropFile(door, report);
    checkHostSettings(door, callerKnown, report);
    report.verdict();
    return report.problems() > 0 ? 1 : 0;
}
