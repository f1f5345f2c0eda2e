// placeholder: replaced by the module's implementation
#include "host/signals.h"
namespace signals {
void install() {}
bool hangupSeen() { return false; }
bool terminateSeen() { return false; }
int wakeHandle() { return -1; }
}  // namespace signals
