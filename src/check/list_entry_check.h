#pragma once

struct Door;
class Report;

// One list entry as the caller meets it: its menu number and name, where its file resolves, the
// file's kind and size, and what one pass over the file finds (header, preamble, data lines,
// the area and state columns).
void checkListEntry(Door& door, int number, Report& report);
