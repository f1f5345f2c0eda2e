#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "comm/linux_serial_kit.h"
#include "door/main_flow.h"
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

}  // namespace

int main() {
    const bool stdioCaller = callerOnStdio();
    const bool headless = stdioCaller || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
    SystemClock clock;
    TtyConsole tty(headless, stdioCaller);
    std::unique_ptr<SerialKit> kit = makeLinuxSerialKit();
    const std::string logPath = logFileSetting(systemEnvironment());
    LogOpening logOpening = logPath.empty() ? LogOpening{} : openLogFile(logPath);
    EventLog& log = logOpening.log ? *logOpening.log : noEventLog();
    std::error_code noDirectory;
    log.writeLine(std::string(productName) + " " + std::string(productVersion) + " started in " +
                  std::filesystem::current_path(noDirectory).string());
    Door door{Host{clock, tty, tty, *kit, log, systemEnvironment()}};
    door.logFailure = logOpening.failure;
    const int status = runDoor(door);
    reportLineCounts(*kit);
    kit.reset();    // the line back as found
    tty.restore();  // the terminal back, the last screen in view
    return status;
}
