// placeholder: replaced by the module's implementation
#include "search/list_scan.h"
SearchOutcome runSearch(Door&) { return SearchOutcome::finished; }
