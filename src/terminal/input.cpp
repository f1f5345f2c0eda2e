// placeholder: replaced by the module's implementation
#include "terminal/input.h"
std::string readKey(Door&, std::string_view) { return {}; }
std::string readLine(Door&) { return {}; }
