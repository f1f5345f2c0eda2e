#include <unistd.h>

#include <memory>

#include "comm/linux_serial_kit.h"
#include "door/main_flow.h"
#include "host/signals.h"
#include "host/system_clock.h"
#include "host/tty_console.h"
#include "records/door.h"

int main() {
    signals::install();
    const bool headless = callerOnStdio() || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
    SystemClock clock;
    TtyConsole tty(headless);
    std::unique_ptr<SerialKit> kit = makeLinuxSerialKit();
    Door door{Host{clock, tty, tty, *kit}};
    const int status = runDoor(door);
    kit.reset();    // the line back as found
    tty.restore();  // the terminal back, the last screen in view
    return status;
}
