#pragma once
// session/: a session's beginning and end: the configuration and drop-file readers, port set-up
// and opening (here), and the ways out. It knows nothing of the main flow that orders them.

#include <cstdint>
#include <string>

class Environment;
struct Door;

// WCPORTID, WCIRQID and COMBASE as read (an unset variable is empty), and the port number and
// IRQ they give.
struct PortSettings {
    std::string portId;
    std::string irqId;
    std::string comBase;
    std::int16_t commPort = 0;
    std::int16_t commIrq = 0;
};
// The three variables as text; the numbers are left at 0.
PortSettings readPortSettings(const Environment& env);
// The numbers: COMBASE, when above 0, stands in for WCPORTID. Throws DoorError 6 past 16 bits.
void convertPortSettings(PortSettings& settings);

// Chooses and opens the port, arms the carrier-loss handler, draws the status rows.
void openSession(Door& door);
