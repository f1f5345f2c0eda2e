#pragma once
#include <string>

class Environment;

// Where a value came from, as the report shows it after the value: " (ZANDROFT_COM1)" when the
// setting is given, " (ZANDROFT_COM1 unset)" when the default stands.
std::string settingSource(const Environment& env, const std::string& variable);
