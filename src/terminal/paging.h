#pragma once
#include <string>
#include <string_view>

struct Door;
struct LocalTime;

// Today's date as a drop file's time stamp writes it, MM/DD/YY: a stamp of any other day never
// expires.
std::string stampDateText(const LocalTime& now);
bool stampIsOfToday(std::string_view stamp, const LocalTime& now);
// HH:MM of a minute of the day, 0 to 1439.
std::string minuteText(int minuteOfDay);

void countLine(Door& door);
void morePrompt(Door& door);
void checkTime(Door& door);
// The caller's time as checkTime will enforce it, in words for the log: the minutes left from
// now, or why the time is never up.
std::string timeLeftInWords(Door& door);

