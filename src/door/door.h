#pragma once
#include <cstdint>
#include <string>

#include "door/door_config.h"
#include "door/startup_flags.h"
#include "search/search_state.h"
#include "session/caller_session.h"
#include "terminal/console.h"
#include "terminal/terminal_state.h"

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
};

// Owns the four records and the console model for one run.
struct Door {
    explicit Door(Host h) : host(h) {}

    Host host;
    DoorConfig config;
    CallerSession caller;
    TerminalState term;
    SearchState search;
    StartupFlags flags;
    Console console;
    std::string dropFileName;
    std::int16_t commIrq = 0;
    bool carrierHandlerArmed = false;
    bool ending = false;  // endSession is running: a second interrupt changes nothing
};
