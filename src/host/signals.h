#pragma once
#include <csignal>

#include "records/signal_flags.h"

// The ways out that arrive as signals. Handlers only set flags and wake the waits. They are
// installed without SA_RESTART: a blocking call that a signal interrupts fails with EINTR, and
// every caller then looks at these flags.
namespace signals {
// Handlers in place, then SIGHUP, SIGTERM and SIGINT unblocked whatever mask the program began with.
void install();
// The process's flags (records/signal_flags.h), for the platform's own waits.
inline bool hangupSeen() { return processSignalFlags().hangupSeen(); }
inline bool terminateSeen() { return processSignalFlags().terminateSeen(); }
inline bool anySeen() { return processSignalFlags().anySeen(); }
inline int terminateSignal() { return processSignalFlags().terminateSignal(); }
int wakeHandle();        // readable once any of these signals arrived; -1 before install()
// A descriptor whose writes block, or -1 for none. Each of these signals makes it non-blocking for
// good, and so does a signal that came before: a write that one races with cannot then sleep for
// ever behind a caller who stopped reading. One at a time; it must be given up before it closes.
void releaseOnSignal(int fd);
}  // namespace signals
