#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// DOS-style names on a POSIX file system. Drive X: stands for the directory in ZANDROFT_DRIVE_X
// (unset: /), backslashes separate the parts, every part matches case-insensitively with an
// exact match preferred. A name starting with a dot counts as hidden.
struct DirEntry {
    std::string name;      // as the directory gives it
    std::string hostPath;  // where to open it
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
    bool directory = false;
    std::tm modified{};    // local time of the last change
    std::uint32_t size = 0;
};

// Every entry matching a pattern (a directory part, then a name with * and ?), in byte order of
// the names; empty when nothing matches or the directory does not exist.
std::vector<DirEntry> findMatchingEntries(std::string_view pattern);

// The host path for a DOS path. A part that matches nothing is kept as written, so that opening
// the result fails with the system's own reason.
std::string resolveDosPath(std::string_view dosPath);

// DOS wildcard match of one name, letters compared case-insensitively; "*.*" matches every name.
bool matchesPattern(std::string_view pattern, std::string_view name);
