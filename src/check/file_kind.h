#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>

class Report;

// What stands at a path, in the report's words: "regular file", "FIFO", "folder" and so on.
std::string kindOf(const struct stat& info);
// The same with a regular file's size: "regular file, 120 bytes".
std::string kindAndSizeOf(const struct stat& info);

// The "kind" field of a file the check reads as the door does (the configuration, the drop
// file); true when it is a FIFO, which deserves a note: its bytes are read once only.
bool showKind(const std::string& hostPath, Report& report);
constexpr std::string_view fifoReadText =
    "read here as the door reads it, so what a writer had sent is used up, and with no writer it "
    "reads as empty; the door gets only what is sent after this";
