// placeholder: replaced by the module's implementation
#include "door/number_parse.h"
double parseNumber(std::string_view) { return 0; }
std::int16_t toInt16(double) { return 0; }
std::int32_t toInt32(double) { return 0; }
