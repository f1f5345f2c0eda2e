#pragma once

// The ways out that arrive as signals. Handlers only set flags and wake the waits. They are
// installed without SA_RESTART: a blocking call that a signal interrupts fails with EINTR, and
// every caller then looks at these flags.
namespace signals {
void install();
bool hangupSeen();       // SIGHUP
bool terminateSeen();    // SIGTERM, SIGINT or SIGQUIT
bool anySeen();          // either: every wait stops for it
int terminateSignal();   // which of them came first; 0 before any
int wakeHandle();        // readable once any of these signals arrived; -1 before install()
}  // namespace signals
