#pragma once

// The ways out that arrive as signals. Handlers only set flags and wake the waits.
namespace signals {
void install();
bool hangupSeen();       // SIGHUP
bool terminateSeen();    // SIGTERM, SIGINT or SIGQUIT
int wakeHandle();        // readable once any of these signals arrived; -1 before install()
}  // namespace signals
