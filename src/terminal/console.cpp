// placeholder: replaced by the module's implementation
#include "terminal/console.h"
void Console::setColour(int, int) {}
void Console::write(std::string_view) {}
void Console::lineEnd() {}
void Console::placeCursor(int, int) {}
void Console::restrictScrolling(int, int) {}
void Console::clear() {}
void Console::putByte(std::uint8_t) {}
void Console::scrollUp() {}
// clearScreen passes rows 1 to 23, which keeps the status rows 24 and 25 out of the range.
void blankRows(Console&, int, int) {}
