#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Door;
class TextFile;

// A directory record: 40 characters (attributes, hh:mm:ss, mm-dd-yyyy, four size bytes, name).
// A name longer than twelve characters is kept whole, so the record then grows.
using DirectoryRecord = std::string;

std::int16_t countMatchingFiles(std::string_view pattern);
void listMatchingFiles(std::string_view pattern, std::vector<DirectoryRecord>& records);
void upperCaseInPlace(std::string& text);

// The availability check of the selected list: resolves searchFile or sets listUnavailable.
void resolveListFile(Door& door);
// "Sorry ... that file is unavailable" and the four-second pause.
void showListUnavailable(Door& door);
// Opens listPath + searchFile; on failure shows its two lines, sets listUnavailable and
// returns null.
std::unique_ptr<TextFile> openListFile(Door& door);
