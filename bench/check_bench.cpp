// zandroft-check's pass over a 100 MiB list beside the door's key-word search of the same file
// for a word with few matches: the check reads every line once, as that search does, and counts
// every column of it with plain code, so it may take longer, but no more than ten times as long.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/inert_host.h"
#include "check/list_survey.h"
#include "fakes/temp_dir.h"
#include "host/system_clock.h"
#include "list_writer.h"
#include "median.h"
#include "records/door.h"
#include "search/list_scan.h"
#include "ascii/letter_case.h"
#include "text/text_file.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr std::uint64_t listBytes = 100ULL << 20;
// The check may take this many times as long as the search.
constexpr double slowestRatio = 10;

// The benchmarks' board list in a folder of its own, written once.
class BoardList {
public:
    BoardList() : folder_("zandroft-check-bench"), path_(folder_.path("BOARDS.LST")) {
        figures_ = writeListFile(path_, listBytes);
    }
    const std::string& path() const { return path_; }
    std::uint64_t boards() const { return figures_.lines; }

private:
    TempDir folder_;
    std::string path_;
    ListFigures figures_;
};

const ListEntry benchEntry = benchListEntry("Bench boards", "BOARDS.LST");

// A caller who swallows what is shown and answers the end-of-search question with the space bar.
class SwallowingCaller : public InertKit {
public:
    int comCharWaiting() override { return 1; }
    std::uint8_t comReadChar() override { return ' '; }
};

void keyWordSearch(const BoardList& list) {
    SystemClock clock;
    InertKeyboard keyboard;
    InertView view;
    SwallowingCaller caller;
    Door door{Host{clock, keyboard, view, caller}};
    door.config.listPath = fs::path(list.path()).parent_path().string() + "/";
    std::string word(rareWord);
    upperCaseInPlace(word);
    askForSearch(door, benchEntry, SearchMode::keyWord, word);
    if (runSearch(door) != SearchOutcome::finished) throw std::runtime_error("cannot search " + list.path());
}

std::uint64_t checkPass(const BoardList& list) {
    TextFile file(list.path());
    const ListSurvey survey = surveyList(file, benchEntry);
    return survey.dataLines;
}

// Made at the first call and removed at exit. The benchmarks ask for it before their timed loops,
// so writing 100 MiB is not timed.
const BoardList& theList() {
    static const BoardList list;
    return list;
}

double secondsOf(const std::function<void()>& run) {
    const auto start = Steady::now();
    run();
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_CheckListPass(benchmark::State& state) {
    const BoardList& list = theList();
    std::uint64_t dataLines = 0;
    for (auto _ : state) dataLines = checkPass(list);
    // Compared after the loop, outside the timing. The header, legend and mark must not be counted
    // as data, or the two numbers differ.
    if (dataLines != list.boards()) state.SkipWithError("the check counted the wrong number of data lines");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listBytes));
}

void BM_KeyWordSearchFewMatches(benchmark::State& state) {
    const BoardList& list = theList();
    for (auto _ : state) keyWordSearch(list);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * listBytes));
}

// Both in one run, in turn, pair after pair: the ratio is the median of the pairs' ratios, so a
// machine whose speed drifts during the run moves both sides of a pair alike.
void BM_CheckBesideSearch(benchmark::State& state) {
    const BoardList& list = theList();
    constexpr int pairs = 11;
    std::vector<double> checks, searches, ratios;
    for (auto _ : state) {
        for (int i = 0; i < pairs; ++i) {
            searches.push_back(secondsOf([&] { keyWordSearch(list); }));
            checks.push_back(secondsOf([&] { benchmark::DoNotOptimize(checkPass(list)); }));
            ratios.push_back(checks.back() / searches.back());
        }
        state.SetIterationTime(median(checks));
    }
    const double check = median(checks);
    const double search = median(searches);
    const double ratio = median(ratios);
    state.counters["search_ms"] = search * 1e3;
    state.counters["check_ms"] = check * 1e3;
    state.counters["check/search"] = ratio;
    std::printf("zandroft-check over a 100 MiB list: %.1f ms; key-word search, few matches: %.1f ms; "
                "ratio %.2f, the median of %d pairs run in turn (%s)\n",
                check * 1e3, search * 1e3, ratio, pairs, ratio <= slowestRatio ? "within 10x" : "SLOWER THAN 10x");
}

// Real time, not processor time, so that waits for the file count too.
BENCHMARK(BM_CheckListPass)->Name("zandroft-check list pass")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyWordSearchFewMatches)
    ->Name("runSearch key word, few matches (check's list)")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// One iteration, since it already holds 11 pairs; with more, the vectors would grow and the
// printed number of pairs would be too low. Manual time makes the library report what
// SetIterationTime was given.
BENCHMARK(BM_CheckBesideSearch)
    ->Name("zandroft-check beside the key-word search")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
