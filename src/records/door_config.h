#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int maxLists = 18;

struct ListEntry {
    std::string listName;
    std::string listFile;
    std::int16_t headerLines = 0;
    std::string startMark;
    std::int16_t areaColumn = 0;
    std::int16_t stateColumn = 0;
};

struct DoorConfig {
    std::string bbsName;
    std::int16_t flowControl = 0;  // 0 none, 1 XON/XOFF, 2 RTS/CTS
    bool useFossil = false;
    std::string listPath;  // empty, or ending in a backslash
    std::int16_t listCount = 0;
    std::array<ListEntry, maxLists + 1> lists{};  // entry 0 collects values before the first LISTNAME=
};
