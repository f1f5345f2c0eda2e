#pragma once
#include <string>

// a to z become A to Z; every other byte, those from 128 up included, stays as it is.
void upperCaseInPlace(std::string& text);
