#pragma once
#include <string>

struct Door;

void countLine(Door& door);
void morePrompt(Door& door);
void checkTime(Door& door);
// The caller's time as checkTime will enforce it, in words for the log: the minutes left from
// now, or why the time is never up.
std::string timeLeftInWords(Door& door);

