/*
 * Decides whether the line carries raw telnet; without settings it does not.
 */
#include "comm/telnet_setting.h"

#include "ascii/letter_case.h"
#include "records/environment.h"

bool telnetAsked(const KitEnvironment& env) {
    if (!env.settings) return false;
    return sameIgnoringCase(env.settings->text("ZANDROFT_TELNET"), "yes");
}
