#include "session/ways_out.h"

#include <chrono>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

#include "records/console_view.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/serial_kit.h"
#include "session/idle_limit.h"
#include "session/log_failure.h"
#include "terminal/output.h"
#include "terminal/wait_seconds.h"

namespace {

constexpr std::int16_t errorPauseSeconds = 3;
constexpr std::int16_t closingPauseSeconds = 2;

// Gives the port back and makes the session a local one: nothing more is sent or polled, so no
// further carrier loss can arise.
void closePort(Door& door) {
    if (door.term.commPort > 0) door.host.kit.comClose();
    door.term.commPort = 0;
    door.carrierHandlerArmed = false;
}

// What the sysop is told of each start-up failure: the message on the screen and the cause in
// the log. Row n stands for the failure of value n.
struct FailureWords {
    StartupFailure failure;
    std::string_view message;
    std::string_view cause;
};
constexpr FailureWords failureWords[] = {
    {StartupFailure::none, "", ""},
    {StartupFailure::configMissing, " Unable to locate configuration file.", "configuration file missing"},
    {StartupFailure::configBadFormat, " Configuration file in wrong format.", "configuration file in wrong format"},
    // Named so although CALLINFO.BBS was looked for as well.
    {StartupFailure::dropFileMissing, " Unable to locate DOOR.SYS file.", "drop file missing"},
    {StartupFailure::fossilFailed, " Unable to initialize FOSSIL port.", "FOSSIL port not initialized"},
};

constexpr bool eachRowAtItsValue() {
    for (std::size_t i = 0; i < std::size(failureWords); ++i)
        if (static_cast<std::size_t>(failureWords[i].failure) != i) return false;
    return true;
}
static_assert(eachRowAtItsValue());
static_assert(std::size(failureWords) == static_cast<std::size_t>(StartupFailure::fossilFailed) + 1, "a row each");

const FailureWords& wordsFor(StartupFailure failure) { return failureWords[static_cast<std::size_t>(failure)]; }

// The failed start-up check in words, for the log.
std::string fatalCause(const StartupState& startup) {
    std::string cause(wordsFor(startup.failure).cause);
    if (!startup.detail.empty()) cause += ": " + startup.detail;
    return cause;
}

// A number as the status and error lines show it: a blank where a plus sign would be, and one
// blank after it.
std::string signedNumber(long value) {
    std::string text = value < 0 ? "" : " ";
    text += std::to_string(value);
    text += ' ';
    return text;
}

// Runs lines that go to the caller. A carrier loss among them ends in onCarrierLost, whose exit
// status is returned; a stop asked for meanwhile, or a caller who stays silent at a paging prompt
// among them, only cuts the lines short.
template <typename Lines>
std::optional<int> sendClosingLines(Door& door, Lines lines) {
    door.sendingClosingLines = true;
    try {
        lines();
    } catch (const CarrierLost&) {
        door.sendingClosingLines = false;
        return onCarrierLost(door);
    } catch (const SessionInterrupted&) {
    } catch (const CallerIdle&) {
    }
    door.sendingClosingLines = false;
    return std::nullopt;
}

}  // namespace

std::string_view startupFailureMessage(StartupFailure failure) { return wordsFor(failure).message; }

void logWayOut(Door& door, std::string_view what) {
    logEvent(door, "way out: " + std::string(what));
    door.host.view.noteForSysop(what);
}

int reportFatal(Door& door) {
    logWayOut(door, "start-up failed, " + fatalCause(door.startup));
    if (auto status = sendClosingLines(door, [&] { endLine(door); })) return *status;
    localNotice(door, startupFailureMessage(door.startup.failure));
    return endSession(door);
}

int onCarrierLost(Door& door) {
    logWayOut(door, door.host.signals.hangupSeen() ? "carrier lost (hang-up signal)" : "carrier lost");
    closePort(door);
    localNotice(door, " Carrier lost ... returning to main menu.");
    return endSession(door);
}

int onTimeExpired(Door& door) {
    logWayOut(door, "time expired (authorized until " + door.caller.authorizedUntil + ")");
    auto status = sendClosingLines(door, [&] {
        setYellow(door);
        endLine(door);
        putLine(door, " Sorry, " + door.caller.firstName + " - your time has expired for this call.");
    });
    return status ? *status : endSession(door);
}

int onCallerIdle(Door& door) {
    logWayOut(door, "the caller was idle for " +
                        idleLimitText(std::chrono::duration_cast<std::chrono::minutes>(door.idleLimit)));
    auto status = sendClosingLines(door, [&] {
        setYellow(door);
        endLine(door);
        putLine(door, " You have been idle too long - returning to the BBS.");
    });
    return status ? *status : endSession(door);
}

int onError(Door& door, std::int16_t code, std::string_view detail) {
    logWayOut(door, describeError(DoorError{code, std::string(detail)}));
    localLine(door, "Error type:" + signedNumber(code) + " has occurred.");
    waitSeconds(door, errorPauseSeconds);
    return endSession(door);
}

int endSession(Door& door) {
    door.ending = true;  // from here on a second SIGTERM cannot interrupt the closing
    showLogFailure(door);
    // A carrier loss here runs onCarrierLost, which closes the port and comes back without one.
    if (auto status = sendClosingLines(door, [&] {
            endLine(door);
            setGreen(door);
            putLine(door, "  Returning to main menu.");
            endLine(door);
        }))
        return *status;
    if (door.term.remote()) waitSeconds(door, closingPauseSeconds);  // let the line drain
    closePort(door);
    // The list file, the only file that can still be open, is an RAII object: the unwinding
    // that brought the program here has closed it already.
    door.console.restrictScrolling(1, Console::rows);
    door.console.setColour(7, 0);  // the status rows stay visible: no clear
    door.host.view.flush(door.console);
    return 0;
}
