#pragma once
// records/: the door's plain records (configuration, caller, terminal, search and start-up
// state), its error types and constants, and the abstract seams to the platform that Host names.
// Data and interfaces only: no door routine, no Linux code, no system call.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/caller_session.h"
#include "records/door_config.h"
#include "records/environment.h"
#include "records/event_log.h"
#include "records/search_state.h"
#include "records/signal_flags.h"
#include "records/startup_failure.h"
#include "records/terminal_state.h"
#include "screen/console.h"

class Clock;
class Keyboard;
class ConsoleView;
class SerialKit;

// What the program needs of its platform; tests build a Door on fakes.
struct Host {
    Clock& clock;
    Keyboard& keyboard;
    ConsoleView& view;
    SerialKit& kit;
    EventLog& log = noEventLog();  // ZANDROFT_LOG; by default nothing is written
    const Environment& env = emptyEnvironment();  // every setting the door reads
    SignalFlags signals = processSignalFlags();    // the ways out that arrive as signals
};

// Owns the four records and the console model for one run.
struct Door {
    explicit Door(Host h) : host(h) {}

    Host host;
    DoorConfig config;
    CallerSession caller;
    TerminalState term;
    SearchState search;
    StartupState startup;
    Console console;
    std::string dropFileName;
    std::int16_t commIrq = 0;
    bool carrierHandlerArmed = false;
    bool ending = false;  // endSession is running: a second interrupt changes nothing
    // The closing lines are being sent: their line ends never ask the paging prompt, whatever the
    // page length, for a caller who has gone or stays silent could never answer it.
    bool sendingClosingLines = false;
    // Where lookUp stands: input counted since its last look, and when that look was.
    std::size_t inputSinceLookUp = 0;
    std::chrono::steady_clock::time_point lastLookUp{};
    std::chrono::steady_clock::time_point startedAt{};  // the steady clock as the run began
    // How long a caller may send no key while the door waits for one; zero for ever.
    std::chrono::milliseconds idleLimit{0};
    // Why the log named by ZANDROFT_LOG could not be opened; shown once on the local screen.
    std::string logFailure;
};

// One event for the sysop's log, from any floor that has the Door; free when no log is kept.
inline void logEvent(Door& door, std::string_view event) { door.host.log.writeLine(event); }
// Whether a log is kept: a caller can skip working out details that nobody will read.
inline bool logKept(const Door& door) { return door.host.log.enabled(); }
