#pragma once
#include <string>

// A host path as the report shows it: absolute, so the sysop can find the file from anywhere.
std::string absoluteText(const std::string& hostPath);
// The node directory the check reads (its current directory), for the report's words.
std::string nodeDirectoryText();
