// placeholder: replaced by the module's implementation
#include "session/drop_file.h"
void readDropFile(Door&, const std::string&) {}
