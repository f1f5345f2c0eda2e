/*
 * Settles which line the session uses and words that choice for the log and the status row.
 * chooseLine asks for the sysop's setting first, and only without one does it turn to the drop
 * file, handing a DOOR32.SYS caller to fromDoor32. Refusals leave as PortOpenFailed, so a returned
 * LineChoice has passed the checks made here, but nothing has been opened yet. The two wording
 * functions work from that LineChoice alone and return an empty string where a port number
 * describes the line.
 */
#include "session/line_choice.h"

#include "host/handed_descriptor.h"
#include "records/caller_session.h"
#include "records/door_error.h"
#include "records/environment.h"
#include "session/drop_file.h"

namespace {

// What the sysop can set instead; fd:door32 only where line 2 names a descriptor.
std::string settingThatHelps(const CallerSession& caller) {
    std::string ways =
        "set ZANDROFT_LINE to the caller's line: stdio for a host that passes it on standard input and output, ";
    if (caller.commHandle >= 0) ways += "fd:door32 for descriptor " + std::to_string(caller.commHandle) + " as it is, ";
    return ways + "tcp:HOST:PORT or unix:PATH for a host that the door connects to";
}

// The noreturn promise matters to fromDoor32: its checks and the refusing cases of its switch have
// no return or break of their own, and rely on the throw to stop there.
[[noreturn]] void refuseDoor32(const CallerSession& caller, const std::string& why) {
    throw PortOpenFailed{"comm type " + std::to_string(caller.commType) + ", handle " +
                         std::to_string(caller.commHandle) + " of " + std::string(door32FileName) + ": " + why + "; " +
                         settingThatHelps(caller)};
}

// A DOOR32.SYS with no setting: only the two ways whose line the file itself makes plain.
LineChoice fromDoor32(const CallerSession& caller) {
    // Local comes first, so a console session is accepted whatever handle the file holds. The
    // later checks run from comm type to handle to descriptor, and the descriptor is looked at
    // only once its number is known not to be negative. With comm type 2 and handle 16, an open
    // socket there gives door32Socket with handedLine 16.
    if (caller.connectionType == Connection::local) return LineChoice{.way = LineChoice::Way::local};
    if (caller.commType == commTypeSerial) refuseDoor32(caller, "a serial line is taken only where a setting names it");
    if (caller.commType != commTypeTelnet) refuseDoor32(caller, "not a comm type the door knows (0, 1 or 2)");
    if (caller.commHandle < 0) refuseDoor32(caller, "no socket is handed over");
    const HandedDescriptor handed = lookAtDescriptor(caller.commHandle);
    const std::string descriptor = "descriptor " + std::to_string(caller.commHandle) + " is ";
    switch (handed.kind) {
        case HandedDescriptor::Kind::socket: break;
        case HandedDescriptor::Kind::notOpen: refuseDoor32(caller, descriptor + descriptorInWords(handed));
        case HandedDescriptor::Kind::terminal: refuseDoor32(caller, descriptor + "a terminal, not a socket");
        case HandedDescriptor::Kind::other: refuseDoor32(caller, descriptor + "not a socket");
    }
    return LineChoice{.way = LineChoice::Way::door32Socket, .handedLine = caller.commHandle};
}

}  // namespace

LineChoice chooseLine(const Environment& env, const std::string& dropFileName, const CallerSession& caller) {
    const bool door32 = dropFileName == door32FileName;
    if (std::optional<NamedLine> named = namedLine(kitEnvironment(env))) {
        // Only this kind of setting depends on the drop file, so the other kinds skip both checks.
        // Here the number is checked only for its sign; whether the descriptor is open or a socket
        // is not looked at.
        if (named->kind == NamedLine::Kind::door32Handle) {
            const std::string unreachable = "Unable to reach the line " + namedLineInWords(*named) + ": ";
            if (!door32)
                throw PortOpenFailed{unreachable + "the drop file is " + dropFileName + ", and only " +
                                     std::string(door32FileName) + " names a descriptor (line 2)"};
            if (caller.commHandle < 0)
                throw PortOpenFailed{unreachable + std::string(door32FileName) + " line 2 is " +
                                     std::to_string(caller.commHandle) + ", not a descriptor number"};
        }
        // The handle is carried along for every named kind under DOOR32.SYS, so it may be negative
        // or unrelated to the line unless the kind is door32Handle.
        return LineChoice{
            .way = LineChoice::Way::namedLine, .named = std::move(named), .handedLine = door32 ? caller.commHandle : -1};
    }
    if (door32) return fromDoor32(caller);
    const bool local = caller.connectionType == Connection::local;
    return LineChoice{.way = local ? LineChoice::Way::local : LineChoice::Way::portNumber};
}

std::string chosenLineInWords(const LineChoice& choice) {
    switch (choice.way) {
        case LineChoice::Way::door32Socket:
            return "the socket on descriptor " + std::to_string(choice.handedLine) + " that " +
                   std::string(door32FileName) + " line 2 names";
        case LineChoice::Way::namedLine: {
            // Relies on named being filled whenever way is namedLine, as chooseLine does; an empty
            // optional must not be dereferenced.
            std::string words = namedLineInWords(*choice.named);
            if (choice.named->kind == NamedLine::Kind::door32Handle)
                words += " (descriptor " + std::to_string(choice.handedLine) + ", " + std::string(door32FileName) +
                         " line 2)";
            return words;
        }
        case LineChoice::Way::local:
        case LineChoice::Way::portNumber: break;
    }
    return {};
}

std::string chosenLineShortName(const LineChoice& choice) {
    // A descriptor's number fits; a host and port, a path or a device name would push the speed
    // and the time off the row, and the session-start log line names them in full.
    const std::string handed = "fd" + std::to_string(choice.handedLine);
    switch (choice.way) {
        case LineChoice::Way::door32Socket: return handed;
        case LineChoice::Way::namedLine:
            switch (choice.named->kind) {
                case NamedLine::Kind::stdio: return "stdio";
                case NamedLine::Kind::descriptor: return "fd" + std::to_string(choice.named->fd);
                case NamedLine::Kind::door32Handle: return handed;
                case NamedLine::Kind::tcp: return "tcp";
                case NamedLine::Kind::unixSocket: return "unix";
                case NamedLine::Kind::device: return "tty";
            }
            break;
        case LineChoice::Way::local:
        case LineChoice::Way::portNumber: break;
    }
    return {};
}
