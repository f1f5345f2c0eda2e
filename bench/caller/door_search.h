#pragma once
// One key-word search by the real binary with the caller on a sink, and the peers that write
// the same list into the same kind of sink.
#include <cstdint>
#include <string>
#include <vector>

#include "caller_sink.h"

// A node directory in `dir` whose one list is BENCH.LST on drive C:, page length 0, colour as
// asked.
std::string makeNode(const std::string& dir, bool colour);

struct DoorFigures {
    double seconds = 0;           // from the key word's Enter to the end-of-search message
    std::uint64_t received = 0;   // bytes the caller read meanwhile
    std::uint64_t sent = 0;       // the kit's own figures for the whole session
    std::uint64_t writeCalls = 0;
    std::uint64_t systemCalls = 0;  // under strace -c only
};

// Runs the door in `node` through one search for `word`; with `traceFile`, under strace -f -c.
DoorFigures runDoorSearch(const std::string& binary, const std::string& node, const std::string& listDir,
                          SinkKind kind, const std::string& word, const std::string& traceFile = {});

// Seconds from the start of `argv` to the end of its output in a fresh sink of `kind`.
double runPeer(const std::vector<std::string>& argv, SinkKind kind, std::uint64_t& received);
