#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "check/column_census.h"
#include "text/text_file.h"

struct ListEntry;

// What one pass over a list file finds, read a line at a time with the door's line reader and
// divided into header, preamble and data by the door's own rules. Only the current line is held,
// besides the few lines kept to be shown.
struct ListSurvey {
    static constexpr std::size_t headerLinesShown = 5;
    static constexpr std::size_t samplesKept = 2;

    std::uint64_t lines = 0;            // every line of the file
    std::uint64_t headerLinesRead = 0;  // fewer than HEADERLINES= when the file ends first
    std::vector<std::string> header;    // the first few header lines, as read
    std::uint64_t firstMarkLine = 0;    // the first line anywhere that holds the mark; 0: none
    std::uint64_t preambleEnd = 0;      // the line that ends the preamble; 0: none does
    std::uint64_t dataLines = 0;        // non-empty lines after it, the lines a search tests
    std::vector<std::string> samples;   // the first few data lines
    ColumnCensus columns;
    LineEndCounts lineEnds;
};

// Reads the open file to its end; throws DoorError on a read failure, as the door's search does.
ListSurvey surveyList(TextFile& file, const ListEntry& entry);
