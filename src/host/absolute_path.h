#pragma once
#include <string>
#include <string_view>

// A host path as the sysop's log names it: absolute, against the current directory, so that a
// line read later, of any node, says which file it means. Already absolute, or when the current
// directory cannot be had: as given.
std::string absoluteHostPath(std::string_view hostPath);

// The current directory, absolute; empty when it cannot be had (removed, or out of reach).
std::string currentDirectory();
