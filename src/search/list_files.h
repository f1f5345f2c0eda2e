#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/letter_case.h"

struct Door;
class TextFile;

// A directory record, columns counted from 1:
//   1-5    attribute letters R H S A D, each in its own column; an absent one leaves the column
//          as it was
//   6-13   time of the last change, hh:mm:ss, the seconds rounded down to even
//   14-23  date of the last change, mm-dd-yyyy
//   24-27  the size, four raw bytes, least significant first
//   28-39  the name; a shorter one leaves the rest of these columns as they were
//   40     left as it was
// A name longer than twelve characters is kept whole, so that a long Linux name still opens:
// the record is then columns 1-27 followed by the name and ends with it (its length is 27 plus
// the name's). A record shorter than 40 is first padded to 40 with blanks.
using DirectoryRecord = std::string;

inline constexpr std::size_t directoryRecordLength = 40;
inline constexpr std::size_t recordNameColumn = 28;

// The number of entries matching the pattern, at most 32767; 0 when the directory is missing.
std::int16_t countMatchingFiles(std::string_view pattern);
// Fills one prepared record per matching entry, first record first, until the entries or the
// records run out; records no entry reaches are left as they were.
void listMatchingFiles(std::string_view pattern, std::vector<DirectoryRecord>& records);

// The availability check of the selected list: searchFile becomes the name of the first entry
// matching listPath + searchFile, or listUnavailable is set. The name is taken exactly as the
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
