// placeholder: replaced by the module's implementation
#include "door/door_config.h"
void readConfiguration(TextFile&, DoorConfig&, StartupFlags&) {}
