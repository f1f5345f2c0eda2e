// The drop-file reader over any file, in each layout (the first byte picks one): it ends
// normally or with the overflow error (DOOR32.SYS also with a short file or a field that is no
// number), which leaves the records untouched, and every field it fills has the form the port
// set-up, the status rows and the time check rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fakes/fake_host.h"
#include "fuzz_dir.h"
#include "records/door_error.h"
#include "session/drop_file.h"

namespace {

bool isTwoDigits(std::string_view text, int below) {
    return text.size() == 2 && text[0] >= '0' && text[0] <= '9' && text[1] >= '0' && text[1] <= '9' &&
           (text[0] - '0') * 10 + (text[1] - '0') < below;
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const FuzzDir& dir = FuzzDir::get();
    const bool doorSys = (data[0] & 1) == 0;
    const bool door32 = (data[0] & 3) == 3;
    const std::string name = doorSys ? "DOOR.SYS" : door32 ? std::string(door32FileName) : "CALLINFO.BBS";
    for (const char* other : {"DOOR.SYS", "CALLINFO.BBS", "DOOR32.SYS"})
        if (other != name) dir.remove(other);
    dir.write(name, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    TestDoor t;
    t.clock.set(data[0] % 24, data[0] % 60, 30);
    try {
        const FuzzDir::Inside inside;  // the reader takes a bare name in the current directory
        readDropFile(t.door, name);
    } catch (const DoorError& error) {
        check(error.code == errorCode::overflow ||
              (door32 && (error.code == errorCode::typeMismatch || error.code == errorCode::inputPastEnd)));
        check(t.door.caller.fullName.empty() && t.door.caller.connectionType == Connection::remote && !t.door.term.colourOn);
        return 0;
    }
    const CallerSession& caller = t.door.caller;
    check(caller.parity == (caller.dataBits == 7 ? 2 : 0));
    check(caller.portName.size() <= 4);
    if (door32) {
        check(caller.pageLength == 23);
        check(caller.connectionType == (caller.commType == 0 ? Connection::local : Connection::hostLine));
    } else {
        check(caller.connectionType == Connection::local || caller.connectionType == Connection::remote);
    }
    check(caller.fullName.starts_with(caller.firstName));
    check(caller.firstName.find(' ') == std::string::npos || caller.firstName == caller.fullName);
    check(!caller.authorizedUntil.empty());
    if (doorSys || door32 || caller.authorizedUntilComputed) {
        check(caller.authorizedUntilComputed);
        const std::string_view until = caller.authorizedUntil;
        check(until.size() == 5 && until[2] == ':' && isTwoDigits(until.substr(0, 2), 24) &&
              isTwoDigits(until.substr(3), 60));
    }
    const TerminalState& term = t.door.term;
    check(term.colourOn == (caller.graphicsMode == "COLOR"));
    check(term.currentColour == term.ansiYellow);
    check(term.colourOn ? term.ansiGreen == "\x1b[1;32;40m" && term.ansiWhite == "\x1b[1;37;40m"
                        : term.ansiGreen.empty() && term.ansiCyan.empty() && term.ansiYellow.empty() &&
                              term.ansiWhite.empty());
    return 0;
}
