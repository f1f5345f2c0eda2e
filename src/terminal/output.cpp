// placeholder: replaced by the module's implementation
#include "terminal/output.h"
void setGreen(Door&) {}
void setCyan(Door&) {}
void setYellow(Door&) {}
void setWhite(Door&) {}
void putText(Door&, std::string_view) {}
void putLine(Door&, std::string_view) {}
void endLine(Door&) {}
void clearScreen(Door&) {}
void eraseChars(Door&, std::int16_t) {}
void localText(Door&, std::string_view) {}
void localLine(Door&, std::string_view) {}
