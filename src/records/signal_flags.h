#pragma once
#include <csignal>

// The ways out that arrive as signals, as flags: host/signals.h sets the process's own from its
// handlers; a test points a Host at flags of its own and raises them without a signal. Read
// through pointers rather than calls: every line sent looks at them.
struct SignalFlags {
    const volatile std::sig_atomic_t* hangupFlag;     // SIGHUP
    const volatile std::sig_atomic_t* terminateFlag;  // SIGTERM, SIGINT or SIGQUIT
    const volatile std::sig_atomic_t* firstTerminate;  // which of them came first; 0 before any

    bool hangupSeen() const { return *hangupFlag != 0; }
    bool terminateSeen() const { return *terminateFlag != 0; }
    bool anySeen() const { return *hangupFlag != 0 || *terminateFlag != 0; }  // either: every wait stops for it
    int terminateSignal() const { return *firstTerminate; }
};

// The process's flags, written only by the signal handlers.
namespace processSignals {
inline volatile std::sig_atomic_t hangupFlag = 0;
inline volatile std::sig_atomic_t terminateFlag = 0;
inline volatile std::sig_atomic_t firstTerminate = 0;
}  // namespace processSignals

inline constexpr SignalFlags processSignalFlags() {
    return {&processSignals::hangupFlag, &processSignals::terminateFlag, &processSignals::firstTerminate};
}
