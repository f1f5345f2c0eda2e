// placeholder: replaced by the module's implementation
#include "host/clock.h"
LocalTime SystemClock::now() { return {}; }
void SystemClock::sleepFor(std::chrono::nanoseconds) {}
