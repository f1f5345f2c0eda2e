#pragma once
#include <csignal>

// The ways out that arrive as signals. Handlers only set flags and wake the waits. They are
// installed without SA_RESTART: a blocking call that a signal interrupts fails with EINTR, and
// every caller then looks at these flags.
namespace signals {
namespace flags {
// Set only by the handlers. Here rather than behind calls: every line sent looks at them.
inline volatile std::sig_atomic_t hangupFlag = 0;
inline volatile std::sig_atomic_t terminateFlag = 0;
}  // namespace flags

// Handlers in place, then SIGHUP, SIGTERM and SIGINT unblocked whatever mask the program began with.
void install();
inline bool hangupSeen() { return flags::hangupFlag != 0; }        // SIGHUP
inline bool terminateSeen() { return flags::terminateFlag != 0; }  // SIGTERM, SIGINT or SIGQUIT
inline bool anySeen() { return flags::hangupFlag != 0 || flags::terminateFlag != 0; }  // either: every wait stops for it
int terminateSignal();   // which of them came first; 0 before any
int wakeHandle();        // readable once any of these signals arrived; -1 before install()
// A descriptor whose writes block, or -1 for none. Each of these signals makes it non-blocking for
// good, and so does a signal that came before: a write that one races with cannot then sleep for
// ever behind a caller who stopped reading. One at a time; it must be given up before it closes.
void releaseOnSignal(int fd);
}  // namespace signals
