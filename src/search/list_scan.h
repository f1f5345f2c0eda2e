#pragma once

struct Door;

enum class SearchOutcome { finished, openFailed };

// One search of the selected list for the request in the search state.
SearchOutcome runSearch(Door& door);
