// placeholder: replaced by the module's implementation
#include "terminal/wait_seconds.h"
void waitSeconds(Door&, std::int16_t) {}
