#pragma once
#include <string>

struct Door;

void countLine(Door& door);
void morePrompt(Door& door);
void checkTime(Door& door);
// Today's date as MM/DD/YY, the form of the date part of a drop file's time stamp.
std::string todayDateText(Door& door);
