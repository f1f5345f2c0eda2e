#pragma once
// Board lists in the layout of real ones, "NNN-NNN-NNNN  board name  city  ST  modem" with CR LF,
// drawn from a fixed seed, for the benchmarks of the search and of zandroft-check: the same list
// in every run, with the figures a search of it must find.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "fakes/seeded_random.h"
#include "records/door.h"

// How a list entry describes these lists.
constexpr int benchHeaderLines = 10;
constexpr std::string_view benchStartMark = "||";
constexpr int benchAreaColumn = 1;
constexpr int benchStateColumn = 68;

// Such a list as a list entry.
ListEntry benchListEntry(const std::string& name, const std::string& fileName);
// A remote session's door with `entry` as its one list, chosen, and a search of it asked for.
void askForSearch(Door& door, const ListEntry& entry, SearchMode mode, const std::string& text);

// One board in 4000 is named after the rare word.
constexpr std::string_view rareWord = "Quetzal";
// The searched area code and state: every line of that area, and of that state, is counted.
extern const std::string searchedAreaCode;
constexpr std::string_view searchedState = "TX";

struct ListFigures {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;  // boards, the lines after the start mark
    std::uint64_t rareLines = 0;
    std::uint64_t areaLines = 0;
    std::uint64_t stateLines = 0;
};

// Hands the list to `sink` in chunks of about a MiB.
class ListWriter {
public:
    explicit ListWriter(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

    // The title lines, a legend and the start mark.
    void header();
    void board();
    void put(std::string_view text);
    // A line given in pieces, for lines far longer than a chunk.
    void putPiece(std::string_view piece, bool last);
    void flush();

    ListFigures figures;

private:
    void appendDigits(int count);
    std::function<void(std::string_view)> sink_;
    SeededRandom random_{0x9e3779b97f4a7c15ULL};
    std::string line_;
    std::string chunk_;
};

// Writes all of `bytes`; a non-blocking descriptor (a FIFO that a child reads) waits for room,
// but not for ever: a child that stopped reading must not hang the bench.
void writeAll(int fd, std::string_view bytes);

// A list of about `size` bytes written to a descriptor (a file, or a FIFO that a child reads).
ListFigures writeList(int fd, std::uint64_t size);
ListFigures writeListFile(const std::filesystem::path& path, std::uint64_t size);
