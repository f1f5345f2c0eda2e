// placeholder: replaced by the module's implementation
#include "terminal/paging.h"
void countLine(Door&) {}
void morePrompt(Door&) {}
void checkTime(Door&) {}
std::string todayDateText(Door&) { return {}; }
