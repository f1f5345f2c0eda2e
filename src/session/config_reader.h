#pragma once
#include <functional>
#include <string_view>

struct DoorConfig;
struct StartupState;
class TextFile;

// Told of each line that looks like a setting but is not taken, with its number (from 1), its
// text and why it is ignored. Lines without anything like a key are not reported.
using IgnoredLineObserver = std::function<void(int lineNumber, std::string_view text, std::string_view reason)>;

// Told of each number setting whose value holds no number, read as 0: its line number and text.
using NotANumberObserver = std::function<void(int lineNumber, std::string_view text)>;

// Reads ZANDROFT.CFG from an open file; may fail the start-up with configBadFormat; throws
// DoorError (code 6). What failed (the key, its line and value) is named with fileName in the
// start-up's detail and the error's. An observer only listens: what is read is the same with or without one.
void readConfiguration(TextFile& file, DoorConfig& config, StartupState& startup,
                       std::string_view fileName = "ZANDROFT.CFG", const IgnoredLineObserver& ignored = {},
                       const NotANumberObserver& notANumber = {});
