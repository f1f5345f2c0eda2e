#pragma once
// A list of 80-column boards in which three key words match known shares of the lines.
#include <cstdint>
#include <string>

struct KeyWordShare {
    const char* word;      // as the caller types it
    const char* share;     // for the table: "0.3%", "10%", "100%"
    std::uint64_t lines;   // data lines that hold it
};

struct BoardList {
    std::uint64_t bytes = 0;
    std::uint64_t boards = 0;
    KeyWordShare rare{"quetzal", "0.3%", 0};  // one board in 333
    KeyWordShare tenth{"pelican", "10%", 0};  // one in 10
    KeyWordShare every{"node", "100%", 0};    // all of them
};

// Header "BOARD LIST", start mark "---", then boards up to about `size` bytes, CR LF line ends.
BoardList writeBoardList(const std::string& path, std::uint64_t size);
