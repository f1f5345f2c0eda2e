#pragma once

struct ListEntry;
struct ListSurvey;
class Report;

// The share of data lines that fit the area-code or state column, two sample lines with the
// column marked by a caret, and, when fewer than half fit, a setting most lines fit instead.
void reportAreaColumn(const ListEntry& entry, const ListSurvey& survey, Report& report);
void reportStateColumn(const ListEntry& entry, const ListSurvey& survey, Report& report);
