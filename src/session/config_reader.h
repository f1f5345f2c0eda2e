#pragma once

struct DoorConfig;
struct StartupFlags;
class TextFile;

// Reads ZANDROFT.CFG from an open file; may set configBadFormat; throws DoorError (code 6).
void readConfiguration(TextFile& file, DoorConfig& config, StartupFlags& flags);
