// placeholder: replaced by the module's implementation
#include "comm/port_setup.h"
void openSession(Door&) {}
