// placeholder: replaced by the module's implementation
#include "host/dos_path.h"
std::vector<DirEntry> findMatchingEntries(std::string_view) { return {}; }
std::string resolveDosPath(std::string_view p) { return std::string(p); }
bool matchesPattern(std::string_view, std::string_view) { return false; }
