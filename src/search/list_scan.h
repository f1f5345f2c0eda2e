#pragma once

struct Door;

// openFailed: the list failed to open or to be read, and the caller was told so.
enum class SearchOutcome { finished, openFailed };

struct ListEntry;
class TextFile;

// One search of the selected list for the request in the search state.
SearchOutcome runSearch(Door& door);
// Its scan of the open list file: the header, the preamble, and every matching data line shown;
// returns at the end of the file or at the caller's stop.
void scanListFile(Door& door, TextFile& file, const ListEntry& entry);
