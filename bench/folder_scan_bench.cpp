// Picking a list by its LISTFILE= pattern in a folder of 10,000 lists, beside one plain read of
// the same directory: the door should cost little more than the read itself, since only the
// entry that is used is looked at.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fakes/temp_dir.h"
#include "host/dos_path.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int listsInFolder = 10'000;

// The folder, made once for every run of the benchmark and removed at exit.
class ListFolder {
public:
    ListFolder() : folder_("zandroft-folder"), path_(folder_.root()) {
        for (int i = 0; i < listsInFolder; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/BBS%05d.LST", (i * 7919) % listsInFolder);
            const int fd = ::open((path_ + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
    const std::string& path() const { return path_; }

private:
    TempDir folder_;
    std::string path_;
};

const ListFolder& listFolder() {
    static const ListFolder folder;
    return folder;
}

// The floor: every name read once, nothing else done with it.
std::size_t readDirectory(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return 0;
    std::size_t names = 0;
    while (const dirent* entry = ::readdir(dir)) {
        benchmark::DoNotOptimize(entry->d_name[0]);
        ++names;
    }
    ::closedir(dir);
    return names;
}

double secondsOf(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// Both in each iteration, interleaved, so that the ratio compares like with like.
void pickListInALargeFolder(benchmark::State& state) {
    const std::string& folder = listFolder().path();
    if (::setenv("ZANDROFT_DRIVE_B", folder.c_str(), 1) != 0) state.SkipWithError("setenv");
    double readSeconds = 0;
    double pickSeconds = 0;
    for (auto _ : state) {
        Steady::time_point start = Steady::now();
        benchmark::DoNotOptimize(readDirectory(folder));
        readSeconds += secondsOf(start);
        start = Steady::now();
        const MatchingEntries found = scanMatchingEntries("B:\\BBS*.LST", 1, [] {});
        pickSeconds += secondsOf(start);
        if (found.count != listsInFolder || found.first.empty() || found.first.front().name != "BBS00000.LST") {
            state.SkipWithError("the scan picked the wrong list");
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["read_ms"] = readSeconds / iterations * 1e3;
    state.counters["pick_ms"] = pickSeconds / iterations * 1e3;
    state.counters["pick_per_read"] = readSeconds > 0 ? pickSeconds / readSeconds : 0;  // target: at most 2
}

BENCHMARK(pickListInALargeFolder)->Name("LISTFILE=BBS*.LST in a folder of 10,000")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
