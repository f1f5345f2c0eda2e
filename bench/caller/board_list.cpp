/*
 * Writes a list of boards by rule, not at random, so a given size gives the same bytes on each
 * run. The loop builds a name, counts the key words it puts there, formats the line and gathers
 * lines in `text`, which goes to the file in blocks of about 1 MiB. The counts return in
 * BoardList, and the benchmark holds what its caller received against them.
 */
#include "board_list.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

// Words that hold none of the three key words.
constexpr std::array<std::string_view, 16> nameWords = {"Dragon's", "Cave", "Byte", "Bucket", "Castle", "Online",
                                                        "Lair", "Digital", "Express", "Tower", "Haven", "Mystic",
                                                        "Micro", "Support", "Depot", "Grill"};
constexpr std::array<std::string_view, 12> cities = {"Verona", "Sparta", "Akron", "Seattle", "Miami", "Hayward",
                                                     "Racine", "Laurel", "Ottawa", "Omaha", "Reno", "Clovis"};
constexpr std::array<std::string_view, 10> states = {"NY", "CA", "TX", "OH", "WA", "FL", "IL", "NJ", "PA", "MA"};
constexpr std::array<std::string_view, 5> modems = {"V32", "V32B", "V34", "HST", "VFC"};

}  // namespace

BoardList writeBoardList(const std::string& path, std::uint64_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot create " + path);
    BoardList list;
    std::string text = "BOARD LIST\r\n---\r\n";
    char line[96];
    // Tested before a board is added, so the last one may run past `size`: for 100, the 17 header
    // bytes grow to 97 and then 177. A size of 17 or less gives the header alone.
    while (list.bytes + text.size() < size) {
        const std::uint64_t i = list.boards++;
        std::string name = "Node " + std::to_string(i % 100000);
        ++list.every.lines;
        if (i % 10 == 0) {
            name += " Pelican";
            ++list.tenth.lines;
        }
        if (i % 333 == 0) {
            name += " Quetzal";
            ++list.rare.lines;
        }
        name += ' ';
        name += nameWords[i * 7 % nameWords.size()];
        // Each line is 80 bytes with its CR LF. The name is cut at 30, but the key words survive,
        // since "Node 99999 Pelican Quetzal" takes 26.
        std::snprintf(line, sizeof line, "%03u-555-%04u  %-30.30s  %-21s  %s  %-5s\r\n",
                      static_cast<unsigned>(201 + i % 700), static_cast<unsigned>(i % 10000), name.c_str(),
                      std::string(cities[i % cities.size()]).c_str(), std::string(states[i % states.size()]).c_str(),
                      std::string(modems[i % modems.size()]).c_str());
        text += line;
        if (text.size() >= (1u << 20)) {
            list.bytes += std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    list.bytes += std::fwrite(text.data(), 1, text.size(), file);
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
    return list;
}
