#pragma once
#include <string>

// A host path as the report shows it: absolute, so the sysop can find the file from anywhere.
std::string absoluteText(const std::string& hostPath);
