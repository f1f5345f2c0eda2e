#include "session/port_setup.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "comm/port_device.h"
#include "host/absolute_path.h"
#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/program_constants.h"
#include "records/serial_kit.h"
#include "records/startup_failure.h"
#include "session/drop_file.h"
#include "session/line_choice.h"
#include "terminal/output.h"
#include "terminal/paging.h"
#include "text/number_parse.h"

namespace {

constexpr int barWidth = 78;
constexpr std::size_t nameFieldWidth = 55 - 5;  // row 25 from column 5 to the security level's


// The BBS did not say; the sysop is told and the session goes on with 0.
void reportMissing(Door& door, std::string_view variable) {
    localNotice(door, "Environment variable " + std::string(variable) + " is missing - SEE DOC");
    logEvent(door, "setting " + std::string(variable) + " missing: taken as 0");
}

std::string timeOfDay(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

// The status rows stand fixed: a control byte in a field (a line break left in the drop file)
// shows as its glyph instead of moving the cursor, and a long field is cut at column 80.
void writeAt(Console& console, int row, int col, std::string_view text) { console.placeGlyphs(row, col, text); }

// A number from a host setting; one that does not fit names the setting for the log.
std::int16_t settingNumber(std::string_view name, const std::string& value) {
    try {
        return toInt16(parseNumber(value));
    } catch (const DoorError& error) {
        throw DoorError{error.code, std::string(name) + "=" + value + ": the value does not fit -32768 to 32767"};
    }
}

// The drop file's port speed as a number; one that does not fit names its file for the log.
std::int32_t portSpeedNumber(const Door& door) {
    try {
        return toInt32(parseNumber(door.caller.portSpeed));
    } catch (const DoorError& error) {
        throw DoorError{error.code, "port speed \"" + door.caller.portSpeed + "\" of " + door.dropFileName +
                                        ": the value does not fit a 32-bit number"};
    }
}

// "COM1 (/dev/ttyUSB0)", "COM1 (stdio)" or the line of its own: the caller's line, in words.
std::string lineInWords(const Door& door, const LineChoice& choice) {
    if (std::string own = chosenLineInWords(choice); !own.empty()) return own;
    try {
        const PortDevice device = portDevice(door.term.commPort, kitEnvironment(door.host.env));
        return device.name + " (" + (device.stdio ? std::string("stdio") : device.path) + ")";
    } catch (const PortOpenFailed& failure) {
        return failure.message;
    }
}

std::string colourInWords(const Door& door) { return door.term.colourOn ? "colour on" : "colour off"; }

// An empty or FIFO drop file leaves fields empty; "speed ," would read as a slip of the log.
std::string orNone(const std::string& value) { return value.empty() ? "(none)" : value; }
std::string quotedOrNone(const std::string& value) { return value.empty() ? "(none)" : "\"" + value + "\""; }

// Who came, and on what line, for the log. DOOR32.SYS also names the host, the alias and the
// node, and has no port speed.
void logSessionStart(Door& door, const LineChoice& choice) {
    const CallerSession& caller = door.caller;
    const bool door32 = door.dropFileName == door32FileName;
    std::string line = "session start: " + absoluteHostPath(door.dropFileName) + " read, caller " +
                       quotedOrNone(caller.fullName) + ", ";
    if (door32) {
        line += "alias " + quotedOrNone(caller.alias) + ", BBS software " + quotedOrNone(caller.bbsSoftware) +
                ", node " + orNone(caller.node) + ", ";
    }
    if (door.term.commPort > 0) {
        line += "remote on " + lineInWords(door, choice);
        if (!door32) line += ", port speed " + quotedOrNone(caller.portSpeed);
    } else if (caller.connectionType == Connection::local) {
        line += "local";
    } else {
        line += "remote, but no port is named (WCPORTID, COMBASE): run as a local session";
    }
    line += ", speed " + orNone(caller.baudRate) + ", " + timeLeftInWords(door) + ", page length " +
            std::to_string(caller.pageLength) + ", " + colourInWords(door);
    logEvent(door, line);
}

void drawStatusBar(Door& door, const LineChoice& choice) {
    Console& console = door.console;
    const std::string entered = " entered at " + timeOfDay(door.host.clock.now());
    const std::string level = std::to_string(door.caller.securityLevel);
    console.clear();
    console.setColour(0, 7);
    writeAt(console, 24, 1, std::string(barWidth, ' '));
    writeAt(console, 25, 1, std::string(barWidth, ' '));
    writeAt(console, 24, 5, productName.substr(0, 30));
    if (door.term.commPort > 0) {
        // DOOR32.SYS names no port: the line the door took stands in its place.
        const std::string port =
            door.dropFileName == door32FileName ? chosenLineShortName(choice) : door.caller.portName;
        writeAt(console, 24, 40, port + " at " + door.caller.baudRate + entered);
    } else {
        writeAt(console, 24, 40, "LOCAL MODE" + entered);
    }
    // The name and its time have the columns up to the security level's: the name gives way
    // first, so that every field stands whole at its column whatever the drop file holds.
    const std::string until = (" authorized until " + door.caller.authorizedUntil).substr(0, nameFieldWidth);
    writeAt(console, 25, 5, door.caller.fullName.substr(0, nameFieldWidth - until.size()) + until);
    writeAt(console, 25, 55, "Security: " + std::string(door.caller.securityLevel < 0 ? "" : " ") + level + " ");
    console.setColour(7, 0);
}

}  // namespace

PortSettings readPortSettings(const Environment& env) {
    PortSettings settings;
    settings.portId = env.text("WCPORTID");
    settings.irqId = env.text("WCIRQID");
    settings.comBase = env.text("COMBASE");
    return settings;
}

void convertPortSettings(PortSettings& settings) {
    settings.commPort = settingNumber("WCPORTID", settings.portId);
    settings.commIrq = settingNumber("WCIRQID", settings.irqId);
    if (parseNumber(settings.comBase) > 0) settings.commPort = settingNumber("COMBASE", settings.comBase);
}

void openSession(Door& door) {
    const LineChoice choice = chooseLine(door.host.env, door.dropFileName, door.caller);
    // A line that no port number names makes the session remote on it, whatever the drop file
    // and the port settings say; the kit takes it before any port number, so 1 only marks it open.
    const bool lineOfItsOwn = choice.way == LineChoice::Way::namedLine || choice.way == LineChoice::Way::door32Socket;
    if (lineOfItsOwn) {
        door.term.commPort = 1;
        door.commIrq = 0;
    } else {
        PortSettings settings = readPortSettings(door.host.env);
        if (settings.portId.empty()) reportMissing(door, "WCPORTID");
        if (settings.irqId.empty()) reportMissing(door, "WCIRQID");
        convertPortSettings(settings);
        door.term.commPort = settings.commPort;
        door.commIrq = settings.commIrq;
    }

    if (choice.way == LineChoice::Way::local) {
        door.term.commPort = 0;
    } else {
        std::int32_t speed = portSpeedNumber(door);
        const std::int16_t fossil = door.config.useFossil ? 1 : 0;
        if (fossil != 0) speed = 0;  // the driver keeps the speed the BBS left it at
        // A negative number names neither a port nor an address: refuse rather than guess.
        if (door.term.commPort < 0)
            throw PortOpenFailed{"Port number " + std::to_string(door.term.commPort) +
                                 " (WCPORTID) names no serial port"};
        door.host.kit.comOpen(PortRequest{.port = door.term.commPort,
                                          .dataBits = door.caller.dataBits,
                                          .parity = door.caller.parity,
                                          .stopBits = 0,
                                          .speed = speed,
                                          .flowControl = door.config.flowControl,
                                          .fossil = fossil,
                                          .handedLine = choice.handedLine,
                                          .onHandedLine = choice.way == LineChoice::Way::door32Socket},
                              door.commIrq);
        if (fossil != 0 && door.commIrq != fossilAnswer) {
            door.startup.failure = StartupFailure::fossilFailed;
            door.startup.detail = "no answer from the FOSSIL driver for " + lineInWords(door, choice) +
                                  " (it gave " + std::to_string(door.commIrq) + ", not " + std::to_string(fossilAnswer) + ")";
            return;
        }
        if (door.term.commPort > 0) door.carrierHandlerArmed = true;
    }
    drawStatusBar(door, choice);
    door.console.restrictScrolling(1, 23);
    door.host.view.update(door.console);
    if (logKept(door)) logSessionStart(door, choice);
}
