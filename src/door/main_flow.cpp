#include "door/main_flow.h"

#include <csignal>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/absolute_path.h"
#include "host/config_location.h"
#include "records/clock.h"
#include "records/console_view.h"
#include "records/door.h"
#include "records/door_error.h"
#include "records/keyboard.h"
#include "records/program_constants.h"
#include "records/serial_kit.h"
#include "records/startup_failure.h"
#include "search/list_files.h"
#include "search/list_scan.h"
#include "search/menus.h"
#include "session/config_reader.h"
#include "session/drop_file.h"
#include "session/idle_limit.h"
#include "session/log_failure.h"
#include "session/port_setup.h"
#include "session/ways_out.h"
#include "terminal/interrupts.h"
#include "terminal/look_up.h"
#include "terminal/output.h"
#include "text/text_file.h"

namespace {

// Where the loop of menus stands; each step names what runs next.
enum class Step { listMenu, listMenuReentry, modeMenuEntry, modeMenu, areaPrompt, statePrompt, keyWordPrompt, search };

// A session that can never get a key would wait for ever: it ends now, and the log (and
// standard error, where the sysop may read it) says why.
int endWithoutKeyboard(Door& door, const std::string& why) {
    // DOOR32.SYS hosts write comm type 0 for remote callers too; the line is then the sysop's to name.
    const std::string help = door.dropFileName == door32FileName
                                 ? "DOOR32.SYS comm type 0 makes the session local: ZANDROFT_LINE names a remote "
                                   "caller's line (stdio for standard input and output, fd:door32 for the descriptor "
                                   "on line 2)"
                                 : "a caller on a port needs WCPORTID set and a drop file that does not make the "
                                   "session local";
    const std::string note = "a local session with no keyboard ends at once: " + why + "; " + help;
    logWayOut(door, note);
    return endSession(door);
}

// The sysop's terminal as it was set up: a fallback for a terminal type that cannot serve is
// logged; a terminal that nothing can draw on ends the session before anything else happens.
std::optional<int> checkSysopTerminal(Door& door) {
    if (std::string type = door.host.view.fallbackType(); !type.empty())
        logEvent(door, door.host.view.fallbackReason() + ": the local screen uses " + type);
    // Told once, in the log and, after the session, on standard error.
    if (std::string shortfall = door.host.view.sizeShortfall(); !shortfall.empty()) {
        logEvent(door, shortfall);
        door.host.view.noteAfterSession(shortfall);
    }
    if (std::string failure = door.host.view.failure(); !failure.empty()) {
        // The console has said so on standard error already, as it gave up.
        logEvent(door, "way out: " + failure + "; the session ends at once");
        return endSession(door);
    }
    return std::nullopt;
}

// Start-up up to the welcome; a start-up failure ends here with its exit status.
std::optional<int> startUp(Door& door) {
    if (std::optional<int> ended = checkSysopTerminal(door)) return ended;
    const ConfigLocation configFile = locateConfigFile(door.host.env);
    if (!configFile.found) {
        door.startup.failure = StartupFailure::configMissing;
        // The screen keeps its one line; the sysop reading the log or standard error learns where
        // the door looked and how to point it elsewhere.
        door.startup.detail = configFile.fromSetting
                                  ? "ZANDROFT_CFG=" + configFile.hostPath + ": " + configFile.missingReason
                                  : "no " + std::string(configFileName) + " in " + currentDirectory() +
                                        "; ZANDROFT_CFG can name a configuration file elsewhere";
        return reportFatal(door);
    }
    // Absolute, so that every line of the log that names it says which file it means.
    const std::string configPath = absoluteHostPath(configFile.hostPath);
    {
        TextFile file(configPath, inputWatch(door));
        readConfiguration(file, door.config, door.startup, configPath);
    }
    if (door.startup.failure == StartupFailure::configBadFormat) return reportFatal(door);
    logEvent(door, "configuration " + configPath + " read, " + std::to_string(door.config.listCount) +
                       " list(s)");

    door.dropFileName = chooseDropFile();
    if (door.dropFileName.empty()) {
        door.startup.failure = StartupFailure::dropFileMissing;
        door.startup.detail = "neither DOOR.SYS nor CALLINFO.BBS in " + currentDirectory();
        return reportFatal(door);
    }
    readDropFile(door, door.dropFileName);
    const IdleSetting idle = readIdleSetting(door.host.env);
    if (!idle.problem.empty()) logEvent(door, idle.problem);
    door.idleLimit = idle.limit;

    openSession(door);
    if (door.startup.failure == StartupFailure::fossilFailed) {
        door.term.commPort = 0;  // the port counts as not open: no wait, no close
        return reportFatal(door);
    }
    // On DOS a keyboard was always there; on Linux a local session may have none at all.
    if (!door.term.remote()) {
        if (std::string why = door.host.keyboard.noKeysReason(); !why.empty()) return endWithoutKeyboard(door, why);
    }
    return std::nullopt;
}

void showWelcome(Door& door) {
    clearScreen(door);
    setCyan(door);
    putText(door, " Welcome, " + door.caller.firstName + ", to ");
    setWhite(door);
    putLine(door, productName);
    setCyan(door);
    putLine(door, " Version " + std::string(productVersion) + std::string(makersNotice));
    endLine(door);
    setCyan(door);
    std::string identification = door.host.kit.comIdentification();
    identification = identification.substr(0, identification.find('\0'));
    putLine(door, " " + identification);
    endLine(door);
}

Step afterPrompt(PromptAnswer answer, Step self) {
    switch (answer) {
        case PromptAnswer::search: return Step::search;
        case PromptAnswer::repeat: return self;
        case PromptAnswer::modeMenu: break;
    }
    return Step::modeMenuEntry;
}

// The loop of menus; it ends only by a way out, whose exit status it returns.
int runMenus(Door& door) {
    Step step = Step::listMenu;  // the first showing: no clear, no re-entry checks
    for (;;) {
        checkInterrupt(door);
        showLogFailure(door);
        switch (step) {
            case Step::listMenuReentry:
                // The list file is closed already: a search closes it before it returns.
                if (door.term.timeExpired) return onTimeExpired(door);
                clearScreen(door);
                step = Step::listMenu;
                break;
            case Step::listMenu:
                switch (listMenu(door)) {
                    case ListMenuAnswer::leave:
                        logEvent(door, "way out: the caller left");
                        return endSession(door);
                    case ListMenuAnswer::redraw: step = Step::listMenuReentry; break;
                    case ListMenuAnswer::listSelected: step = Step::modeMenuEntry; break;
                }
                break;
            case Step::modeMenuEntry:
                resolveListFile(door);
                if (door.search.listUnavailable) {
                    showListUnavailable(door);
                    step = Step::listMenuReentry;
                } else {
                    clearScreen(door);
                    step = Step::modeMenu;
                }
                break;
            case Step::modeMenu:
                switch (searchModeMenu(door)) {
                    case ModeMenuAnswer::areaCode: step = Step::areaPrompt; break;
                    case ModeMenuAnswer::state: step = Step::statePrompt; break;
                    case ModeMenuAnswer::keyWord: step = Step::keyWordPrompt; break;
                    case ModeMenuAnswer::listMenu: step = Step::listMenuReentry; break;
                }
                break;
            case Step::areaPrompt: step = afterPrompt(areaCodePrompt(door), Step::areaPrompt); break;
            case Step::statePrompt: step = afterPrompt(statePrompt(door), Step::statePrompt); break;
            case Step::keyWordPrompt: step = afterPrompt(keyWordPrompt(door), Step::keyWordPrompt); break;
            case Step::search:
                step = runSearch(door) == SearchOutcome::openFailed ? Step::listMenuReentry : Step::modeMenuEntry;
                break;
        }
    }
}

// The signal that interrupted the session; a SIGHUP does so only without a port.
std::string interruptName(const Door& door) {
    switch (door.host.signals.terminateSignal()) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT (Ctrl-C)";
        case SIGQUIT: return "SIGQUIT (Ctrl-\\)";
        default: break;
    }
    return door.host.signals.hangupSeen() ? "SIGHUP" : "unknown";
}

int runSession(Door& door) {
    if (std::optional<int> fatal = startUp(door)) return *fatal;
    showWelcome(door);
    showLogFailure(door);
    door.term.lineCount = 0;
    return runMenus(door);
}

// A device that would not open: one line naming it and the reason, then the orderly exit.
int onPortOpenFailed(Door& door, const std::string& message) {
    logWayOut(door, "the port would not open: " + message);
    door.term.commPort = 0;
    localNotice(door, message);
    return endSession(door);
}

}  // namespace

int runDoor(Door& door) {
    door.startedAt = door.host.clock.steadyNow();
    int status = 0;
    // These catches are the program-wide handlers: a way out never returns into the flow.
    try {
        status = runSession(door);
    } catch (const CarrierLost&) {
        status = onCarrierLost(door);
    } catch (const DoorError& error) {
        status = onError(door, error.code, error.detail);
    } catch (const CallerIdle&) {
        status = onCallerIdle(door);
    } catch (const SessionInterrupted&) {
        logWayOut(door, "signal " + interruptName(door));
        status = endSession(door);
    } catch (const PortOpenFailed& failure) {
        status = onPortOpenFailed(door, failure.message);
    } catch (const std::bad_alloc&) {
        status = onError(door, errorCode::outOfMemory);
    } catch (const std::length_error& error) {
        status = onError(door, errorCode::outOfStringSpace, error.what());
    } catch (const std::exception& error) {
        status = onError(door, errorCode::illegalArgument, error.what());
    }
    door.host.view.flush(door.console);
    logEvent(door, "exit, status " + std::to_string(status));
    return status;
}
