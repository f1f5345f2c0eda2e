#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "comm/linux_serial_kit.h"
#include "door/main_flow.h"
#include "host/absolute_path.h"
#include "host/log_file.h"
#include "host/signals.h"
#include "host/system_clock.h"
#include "host/system_environment.h"
#include "host/tty_console.h"
#include "records/door.h"
#include "records/event_log.h"
#include "records/program_constants.h"
#include "records/serial_kit.h"

namespace {

// For measuring the kit's batching (the benchmark sets it): the caller's line in figures, on
// stderr, which a host may have joined to the caller's line, so never unless asked for.
void reportLineCounts(const SerialKit& kit) {
    if (!systemEnvironment().variable("ZANDROFT_LINE_COUNTS")) return;
    const LineCounts sent = kit.lineCounts();
    std::fprintf(stderr, "zandroft: caller line: %llu bytes sent in %llu writes\n",
                 static_cast<unsigned long long>(sent.bytesSent), static_cast<unsigned long long>(sent.writeCalls));
}

// The handlers go in before any library's initialisation and before main: a hang-up in the
// program's first instant then ends the session in order instead of killing it. The loader runs
// this array first, once every library is mapped.
__attribute__((section(".preinit_array"), used)) void (*const installSignalsFirst)() = signals::install;

// What `zandroft --help` prints: the door takes no arguments, so this says how a host runs it.
constexpr std::string_view helpText =
    "Usage: zandroft [--help | --version]\n"
    "A BBS door: a host starts it with no arguments in a node directory that holds ZANDROFT.CFG\n"
    "(or names one with ZANDROFT_CFG) and the caller's DOOR.SYS or CALLINFO.BBS. Any other\n"
    "argument is ignored. The host settings and the log (ZANDROFT_LOG) are described in zandroft(1).\n";

// --help and --version are answered without a session; every other argument is left alone,
// since a host may add its own.
std::optional<std::string> answerToAsking(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") return std::string(helpText);
        if (argument == "--version") return std::string(productName) + " " + std::string(productVersion) + "\n";
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<std::string> answer = answerToAsking(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // A host that hands the caller over on a descriptor of its own may leave standard input and
    // output on /dev/null: then no sysop watches, and the console is headless without a word.
    const std::string stdioCaller = stdioCallerSetting();
    const bool headless = !stdioCaller.empty() || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
    SystemClock clock;
    TtyConsole tty(headless, stdioCaller);
    std::unique_ptr<SerialKit> kit = makeLinuxSerialKit();
    const std::string logPath = logFileSetting(systemEnvironment());
    LogOpening logOpening = logPath.empty() ? LogOpening{} : openLogFile(logPath);
    EventLog& log = logOpening.log ? *logOpening.log : noEventLog();
    log.writeLine(std::string(productName) + " " + std::string(productVersion) + " started in " + currentDirectory());
    Door door{Host{clock, tty, tty, *kit, log, systemEnvironment()}};
    door.logFailure = logOpening.failure;
    const int status = runDoor(door);
    reportLineCounts(*kit);
    kit.reset();    // the line back as found
    tty.restore();  // the terminal back, the last screen in view
    return status;
}
