// What the caller sees: the real binary searches a generated list with the caller on a socket
// pair or a pty, reading as fast as it can, beside grep -F -i and cat writing the same list into
// the same kind of sink, in turn, round after round.
//
//   zandroft_caller_bench [--size MIB] [--rounds N]
//
// Each case prints the median times and the median of the round-by-round ratios, the write calls
// the door made to the caller's descriptor for each MiB sent (the kit's own count, which the door
// gives on stderr when ZANDROFT_LINE_COUNTS is set), and, where strace is installed, all system
// calls for each MiB sent, from one more run under strace -c. The targets are reported, never
// enforced: the figures depend on the machine.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board_list.h"
#include "door_search.h"
#include "fakes/temp_dir.h"
#include "median.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    SinkKind sink;
    const KeyWordShare* word;
    bool colour;
    std::vector<double> door, grep, cat, toGrep, toCat;
    DoorFigures last;
    std::uint64_t grepBytes = 0, catBytes = 0;
    std::uint64_t systemCalls = 0;
};

double perMiB(std::uint64_t count, std::uint64_t bytes) {
    return bytes == 0 ? 0 : static_cast<double>(count) / (static_cast<double>(bytes) / (1 << 20));
}

bool straceInstalled() { return std::system("strace -V >/dev/null 2>&1") == 0; }

struct Target {
    std::string what;
    double value;
    double limit;
};

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t sizeMiB = 100;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag == "--size") sizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
        else if (flag == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    ::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    try {
        const TempDir folder("zandroft-caller");
        const fs::path dir = folder.root();
        const std::string listDir = (dir / "lists").string();
        fs::create_directories(listDir);
        const std::string listPath = listDir + "/BENCH.LST";
        const BoardList list = writeBoardList(listPath, sizeMiB << 20);
        fs::create_directories(dir / "plain");
        fs::create_directories(dir / "colour");
        const std::string plainNode = makeNode((dir / "plain").string(), false);
        const std::string colourNode = makeNode((dir / "colour").string(), true);
        std::printf("List: %.0f MiB, %llu boards of 80 columns; the caller reads as fast as it can, page length 0\n",
                    static_cast<double>(list.bytes) / (1 << 20), static_cast<unsigned long long>(list.boards));

        std::vector<Case> cases;
        for (SinkKind sink : {SinkKind::socket, SinkKind::pty}) {
            for (const KeyWordShare* word : {&list.rare, &list.tenth, &list.every}) {
                for (bool colour : {false, true}) cases.push_back(Case{sink, word, colour, {}, {}, {}, {}, {}, {}, 0, 0, 0});
            }
        }
        for (int round = 1; round <= rounds; ++round) {
            std::printf("round %d of %d ...\n", round, rounds);
            std::fflush(stdout);
            for (Case& c : cases) {
                c.last = runDoorSearch(ZANDROFT_BINARY, c.colour ? colourNode : plainNode, listDir, c.sink, c.word->word);
                const double grep = runPeer({"grep", "-F", "-i", c.word->word, listPath}, c.sink, c.grepBytes);
                const double cat = runPeer({"cat", listPath}, c.sink, c.catBytes);
                c.door.push_back(c.last.seconds);
                c.grep.push_back(grep);
                c.cat.push_back(cat);
                c.toGrep.push_back(c.last.seconds / grep);
                c.toCat.push_back(c.last.seconds / cat);
            }
        }
        const bool traced = straceInstalled();
        if (traced) {
            const std::string traceFile = (dir / "trace.txt").string();
            for (Case& c : cases) {
                c.systemCalls = runDoorSearch(ZANDROFT_BINARY, c.colour ? colourNode : plainNode, listDir, c.sink,
                                              c.word->word, traceFile)
                                    .systemCalls;
            }
        }

        std::printf("\n%-6s %5s %-6s %9s %9s %9s %7s %7s %9s %9s %9s\n", "sink", "match", "colour", "door ms",
                    "grep ms", "cat ms", "x grep", "x cat", "MiB sent", "writes/MiB", "calls/MiB");
        std::vector<Target> targets;
        std::vector<std::string> failures;
        for (const Case& c : cases) {
            const double sentMiB = static_cast<double>(c.last.sent) / (1 << 20);
            const double writes = perMiB(c.last.writeCalls, c.last.sent);
            const double calls = perMiB(c.systemCalls, c.last.sent);
            char callsText[16] = "-";
            if (traced) std::snprintf(callsText, sizeof callsText, "%.1f", calls);
            std::printf("%-6s %5s %-6s %9.1f %9.1f %9.1f %7.2f %7.2f %9.1f %10.1f %9s\n", sinkName(c.sink),
                        c.word->share, c.colour ? "on" : "off", median(c.door) * 1e3, median(c.grep) * 1e3,
                        median(c.cat) * 1e3, median(c.toGrep), median(c.toCat), sentMiB, writes, callsText);
            // Every matching line reaches the caller: 80 bytes each at least.
            if (c.last.received < c.word->lines * 80) {
                failures.push_back(std::string(sinkName(c.sink)) + " " + c.word->share + ": the caller got " +
                                   std::to_string(c.last.received) + " bytes");
            }
            const std::string name = std::string(sinkName(c.sink)) + ", " + c.word->share + " matching, colour " +
                                     (c.colour ? "on" : "off");
            if (c.word == &list.every && c.sink == SinkKind::socket) {
                targets.push_back({name + ": door / cat", median(c.toCat), 3.0});
            }
            if (c.word == &list.tenth && c.sink == SinkKind::socket && !c.colour) {
                targets.push_back({name + ": door / grep -F -i", median(c.toGrep), 1.0});
            }
            if (c.word == &list.every) {
                targets.push_back({name + ": write calls per MiB sent", writes, 20});
                if (traced) targets.push_back({name + ": system calls per MiB sent", calls, 50});
            }
        }
        std::printf("\nTargets (measured, not enforced):\n");
        for (const Target& t : targets) {
            std::printf("  [%s] %-58s %8.2f (at most %g)\n", t.value <= t.limit ? " met  " : "missed", t.what.c_str(),
                        t.value, t.limit);
        }
        if (!traced) std::printf("  (strace is not installed: no count of all system calls)\n");
        for (const std::string& failure : failures) {
            std::printf("  [ FAIL ] %s\n", failure.c_str());
            status = 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zandroft_caller_bench: %s\n", error.what());
        status = 1;
    }
    return status;
}
