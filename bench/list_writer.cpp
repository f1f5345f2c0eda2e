/*
 * Builds a synthetic board list line by line and hands it to a sink, tallying as it goes what a
 * search should find. writeList drives a ListWriter: the header first, then boards until the byte
 * count reaches the requested size, then a last flush. Lines collect in chunk_, and the sink here
 * is writeAll on a descriptor. The column positions that board() produces have to agree with the
 * constants benchListEntry puts into the list entry.
 */
#include "list_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::array<std::string_view, 50> states = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
    "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
    "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
constexpr std::array<std::string_view, 40> nameWords = {
    "The", "Dragon's", "Cave", "Byte", "Bit", "Bucket", "Modem", "Madness", "Pirate's", "Cove", "Castle",
    "Online!", "Node", "BBS", "Lair", "Digital", "Express", "Graveyard", "Power", "House", "Wild!!", "Way",
    "Out", "Tower", "Reverse", "Polarity", "Candlelight", "Haven", "Mystic", "Apple", "Grill", "Den",
    "Lyon's", "Micro", "Support", "Systems", "Connection", "Exchange", "Shareware", "Depot"};
constexpr std::array<std::string_view, 30> cityWords = {
    "Verona", "Sparta", "Secaucus", "Washington", "Trumbull", "Bolton", "Beacon", "Falls", "Union",
    "City", "Caldwell", "Cedar", "Grove", "Los", "Angeles", "Akron", "Seattle", "Miami", "Hayward",
    "Racine", "Laurel", "Ottawa", "Long", "Beach", "Omaha", "Reno", "Stockton", "Clovis", "Leonia", "Bay"};
constexpr std::array<std::string_view, 9> modems = {"V32", "V32B", "V34", "HST", "V34E", "VFC", "DS", "TB", "ZYX"};

// 200 area codes, four to a state.
std::string areaCode(std::size_t index) { return std::to_string(201 + index * 4); }
// Indexes wrap every 50, so TX, at position 42, gets areas 42, 92, 142 and 192: codes 369, 569,
// 769 and 969.
std::string_view stateOfArea(std::size_t index) { return states[index % states.size()]; }
// The highest code is 201 + 199 * 4 = 997; an index of 200 or more would give four digits and
// shift every later column.
constexpr std::size_t areaCount = 200;

// The state's letters begin no modem name, so every line that holds them after the state column
// has them as its state.
constexpr std::size_t searchedArea = 77;

}  // namespace

// Index 77 gives 201 + 308 = 509, an area of NV, so the area and state tallies count different
// boards.
const std::string searchedAreaCode = areaCode(searchedArea);

ListEntry benchListEntry(const std::string& name, const std::string& fileName) {
    return ListEntry{name, fileName, benchHeaderLines, std::string(benchStartMark), benchAreaColumn, benchStateColumn};
}

// Only fills in the door's fields; the caller starts the search itself. The list goes into slot 1,
// which selectedList names, and the text is stored in the case given.
void askForSearch(Door& door, const ListEntry& entry, SearchMode mode, const std::string& text) {
    door.term.commPort = 1;
    door.config.listCount = 1;
    door.config.lists[1] = entry;
    door.search.selectedList = 1;
    door.search.searchFile = entry.listFile;
    door.search.searchMode = mode;
    door.search.searchText = text;
}

// The ten lines up to the column titles are what benchHeaderLines counts, so adding or removing
// one means changing that constant.
void ListWriter::header() {
    put("");
    put("                                    BENCH.LST");
    put("           US BBS's Supporting v.32, v.32bis, v.fc & v.34 CONNECTs");
    put("");
    put("                         Compiled and Distributed by:");
    put("                      The Generator BBS - Nowhere, XX");
    put("");
    put("             See MODEMS.LST for Modem abbreviations used below.");
    put("");
    put("  AC/Phone        BBS Name                        City               State  Modem");
    // The preamble: a legend, then the start mark.
    for (std::string_view modem : modems) put("     " + std::string(modem) + " = a modem type");
    put("");
    // The first line to hold benchStartMark; boards follow directly.
    put("------------||------------------------------||-------------------||-----||-----|");
}

// The order of the random draws decides the whole list, so an added or moved draw changes every
// board after it.
void ListWriter::board() {
    std::size_t area = random_.below(areaCount);
    line_ = areaCode(area);
    line_ += '-';
    appendDigits(3);
    line_ += '-';
    appendDigits(4);
    line_ += "  ";
    std::size_t nameStart = line_.size();
    // Counted before the test, so boards 4000, 8000 and so on are rare, and a shorter list has
    // none.
    bool rare = ++figures.lines % 4000 == 0;
    int words = 2 + static_cast<int>(random_.below(2));
    for (int w = 0; w < words; ++w) {
        if (w > 0) line_ += ' ';
        line_ += rare && w == 0 ? rareWord : nameWords[random_.below(nameWords.size())];
    }
    // Pads or cuts: three words of 11 letters make 35 characters and lose five. The rare word
    // comes first, so it is never cut.
    line_.resize(nameStart + 30, ' ');
    line_ += "  ";
    std::size_t cityStart = line_.size();
    line_ += cityWords[random_.below(cityWords.size())];
    if (random_.below(3) == 0) {
        line_ += ' ';
        line_ += cityWords[random_.below(cityWords.size())];
    }
    line_.resize(cityStart + 19, ' ');
    line_ += "  ";
    // 12 characters of phone, 2 spaces, 30 of name, 2, 19 of city and 2 come to 67, which puts the
    // state at column 68, benchStateColumn.
    line_ += stateOfArea(area);
    line_ += "     ";
    line_ += modems[random_.below(modems.size())];
    if (rare) ++figures.rareLines;
    if (area == searchedArea) ++figures.areaLines;
    if (stateOfArea(area) == searchedState) ++figures.stateLines;
    put(line_);
}

void ListWriter::put(std::string_view text) {
    chunk_ += text;
    chunk_ += "\r\n";
    figures.bytes += text.size() + 2;
    if (chunk_.size() >= (1 << 20)) flush();
}

// Flushes first so that earlier lines reach the sink ahead of the piece, which bypasses chunk_.
// The closing CR LF stays buffered until a later flush.
void ListWriter::putPiece(std::string_view piece, bool last) {
    flush();
    sink_(piece);
    figures.bytes += piece.size();
    if (last) put("");
}

void ListWriter::flush() {
    if (!chunk_.empty()) sink_(chunk_);
    chunk_.clear();
}

void ListWriter::appendDigits(int count) {
    for (int i = 0; i < count; ++i) line_ += static_cast<char>('0' + random_.below(10));
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd room{fd, POLLOUT, 0};
                // The 30 seconds start afresh at each wait, so a slow reader that keeps making
                // room is not cut off.
                if (::poll(&room, 1, 30'000) > 0) continue;
                throw std::runtime_error("the reader of the FIFO stopped reading");
            }
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Stops at the first board that reaches `size`, so it overshoots by less than a line; a size of 0
// still gives the header.
ListFigures writeList(int fd, std::uint64_t size) {
    ListWriter writer([fd](std::string_view bytes) { writeAll(fd, bytes); });
    writer.header();
    while (writer.figures.bytes < size) writer.board();
    // Without this, whatever is left in chunk_, under a MiB, would be counted in the figures but
    // never written.
    writer.flush();
    return writer.figures;
}

ListFigures writeListFile(const std::filesystem::path& path, std::uint64_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    ListFigures figures = writeList(fd, size);
    ::close(fd);
    return figures;
}
