// placeholder: replaced by the module's implementation
#include "host/tty_console.h"
#include <string>
struct TtyConsole::Impl {};
TtyConsole::TtyConsole(bool) : impl_(nullptr) {}
TtyConsole::~TtyConsole() = default;
void TtyConsole::update(const Console&) {}
void TtyConsole::flush(const Console&) {}
std::string TtyConsole::poll() { return {}; }
void TtyConsole::waitForInput(int) {}
void TtyConsole::restore() {}
