#pragma once
#include <memory>
#include <string>

struct Door;
class TextFile;

// The availability check of the selected list: searchFile becomes the name of the first entry,
// in byte order, matching listPath + searchFile, or listUnavailable is set. The name is taken exactly as the
// directory gives it, blanks at its ends included, so that the same file is found again.
void resolveListFile(Door& door);
// "Sorry ... that file is unavailable" and a four-second pause that no key ends.
void showListUnavailable(Door& door);
// 'list 2 "Apple boards"': the selected list, as the log names it.
std::string listInWords(const Door& door);
// The host path that listPath + searchFile stands for.
std::string listHostPath(const Door& door);
// Opens listPath + searchFile; on failure shows its two lines, sets listUnavailable and
// returns null.
std::unique_ptr<TextFile> openListFile(Door& door);
// The two lines of a list that failed to open or to be read, which also set listUnavailable.
void showListFailed(Door& door);
