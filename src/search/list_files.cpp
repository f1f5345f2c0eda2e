// placeholder: replaced by the module's implementation
#include "search/list_files.h"
#include "door/text_file.h"
std::int16_t countMatchingFiles(std::string_view) { return 0; }
void listMatchingFiles(std::string_view, std::vector<DirectoryRecord>&) {}
void upperCaseInPlace(std::string&) {}
void resolveListFile(Door&) {}
void showListUnavailable(Door&) {}
std::unique_ptr<TextFile> openListFile(Door&) { return nullptr; }
