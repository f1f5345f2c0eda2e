/*
 * Fixed texts for the whole program; main joins productName and productVersion into the log's
 * opening line.
 */
#pragma once
#include <string_view>

inline constexpr std::string_view productVersion = "4.02";
inline constexpr std::string_view productName = "Zandroft";
inline constexpr std::string_view configFileName = "ZANDROFT.CFG";
inline constexpr std::string_view makersNotice = " - a BBS list search door for Linux";
