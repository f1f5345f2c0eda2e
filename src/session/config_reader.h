#pragma once
#include <string_view>

struct DoorConfig;
struct StartupFlags;
class TextFile;

// Reads ZANDROFT.CFG from an open file; may set configBadFormat; throws DoorError (code 6).
// What failed (the key, its line and value) is named with fileName in the flags' detail and the
// error's.
void readConfiguration(TextFile& file, DoorConfig& config, StartupFlags& flags,
                       std::string_view fileName = "ZANDROFT.CFG");
