// Speed and memory of the list search, measured through the door's own runSearch over generated
// lists, against grep on the same file in the same run.
//
//   zandroft_bench [google benchmark flags]
//
// The program generates its lists in a temporary directory and removes them at the end. The
// memory figures come from child processes (the program run again with --probe), so that each
// one starts from a clean high-water mark.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/letter_case.h"
#include "check/inert_host.h"
#include "fakes/temp_dir.h"
#include "list_writer.h"
#include "records/clock.h"
#include "records/door.h"
#include "search/list_scan.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// A door whose caller swallows everything and answers every question with the space bar.

class StillClock : public Clock {
public:
    LocalTime now() override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() override { return {}; }
    void sleepFor(std::chrono::nanoseconds) override {}
};

// Counts what a search sends: the lines, by their CR LF, and the longest of them. A text may
// hold many lines or part of one, as the door gathers them.
class DiscardingCaller : public InertKit {
public:
    std::uint64_t bytesSent = 0;
    std::uint64_t lineEnds = 0;
    std::size_t longestText = 0;  // the longest line, without its CR LF

    void comSendText(std::string_view text) override {
        bytesSent += text.size();
        for (std::size_t from = 0; from < text.size();) {
            const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
            if (found == nullptr) {
                lineSoFar_ += text.size() - from;
                break;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
            const std::size_t line = lineSoFar_ + (at - from);
            const bool afterCr = at > 0 ? text[at - 1] == '\r' : lastByte_ == '\r';
            if (afterCr) {
                ++lineEnds;
                longestText = std::max(longestText, line - 1);
            }
            lineSoFar_ = 0;
            from = at + 1;
        }
        if (!text.empty()) lastByte_ = text.back();
    }
    int comSendChar(std::uint8_t) override {
        ++bytesSent;
        return 1;
    }
    int comCharWaiting() override { return 1; }
    std::uint8_t comReadChar() override { return ' '; }

private:
    std::size_t lineSoFar_ = 0;  // bytes of the line under way, sent in earlier texts
    char lastByte_ = 0;
};

constexpr std::string_view rareWordTyped = "quetzal";

struct SearchResult {
    std::uint64_t matches = 0;
    std::size_t longestText = 0;
};

// One search of `fileName` (in the current directory), paging off, the caller side discarded.
SearchResult searchOnce(const std::string& fileName, SearchMode mode, const std::string& text) {
    StillClock clock;
    InertKeyboard keyboard;
    InertView view;
    DiscardingCaller caller;
    Door door{Host{clock, keyboard, view, caller}};
    door.caller.pageLength = 0;
    askForSearch(door, benchListEntry("Bench list", fileName), mode, text);
    if (runSearch(door) != SearchOutcome::finished) throw std::runtime_error("cannot open " + fileName);
    // Line ends: the one under the prompt, the header, the one below it, the matches, the last.
    std::uint64_t fixed = benchHeaderLines + 3;
    return {caller.lineEnds >= fixed ? caller.lineEnds - fixed : 0, caller.longestText};
}

// Ordinary boards around one line of `lineSize` bytes that ends in the rare word.
ListFigures writeLongLineFile(const fs::path& path, std::uint64_t lineSize) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    ListWriter writer([fd](std::string_view bytes) { writeAll(fd, bytes); });
    writer.header();
    for (int i = 0; i < 1000; ++i) writer.board();
    std::string piece(1 << 20, ' ');
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = "Long line of a board   "[i % 23];
    std::uint64_t left = lineSize - rareWord.size();
    while (left > 0) {
        std::size_t n = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
        writer.putPiece(std::string_view(piece).substr(0, n), false);
        left -= n;
    }
    writer.putPiece(rareWord, true);
    for (int i = 0; i < 1000; ++i) writer.board();
    writer.flush();
    ::close(fd);
    ListFigures figures = writer.figures;
    ++figures.rareLines;
    return figures;
}

// ---------------------------------------------------------------------------------------------
// Child processes: grep, and this program again for a memory probe.

struct ChildOutput {
    std::string out;
    int status = -1;
};

// Runs argv with LC_ALL=C; `whileRunning` runs after the start (it may feed a FIFO the child reads).
ChildOutput runChild(const std::vector<std::string>& argv, const std::function<void()>& whileRunning = {}) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG=", 5) != 0) env.emplace_back(*e);
    }
    env.emplace_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    if (whileRunning) whileRunning();
    ChildOutput result;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    ::waitpid(pid, &result.status, 0);
    return result;
}

std::uint64_t grepCount(const fs::path& file) {
    ChildOutput grep = runChild({"grep", "-F", "-i", "-c", std::string(rareWordTyped), file.string()});
    return std::strtoull(grep.out.c_str(), nullptr, 10);
}

long peakResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The key word as the prompt hands it over: upper-cased.
std::string typedKeyWord() {
    std::string word(rareWordTyped);
    upperCaseInPlace(word);
    return word;
}

// The child's side of a memory probe: one key-word search, then the figures on stdout.
int probe(const std::string& dir, const std::string& fileName) {
    fs::current_path(dir);
    SearchResult result = searchOnce(fileName, SearchMode::keyWord, typedKeyWord());
    std::printf("%llu %zu %ld\n", static_cast<unsigned long long>(result.matches), result.longestText,
                peakResidentKib());
    return 0;
}

struct ProbeResult {
    std::uint64_t matches = 0;
    std::size_t longestText = 0;
    long peakKib = -1;
};

ProbeResult runProbe(const fs::path& dir, const std::string& fileName, const std::function<void()>& feed = {}) {
    ChildOutput child = runChild({"/proc/self/exe", "--probe", dir.string(), fileName}, feed);
    ProbeResult result;
    unsigned long long matches = 0;
    if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0 ||
        std::sscanf(child.out.c_str(), "%llu %zu %ld", &matches, &result.longestText, &result.peakKib) != 3) {
        throw std::runtime_error("memory probe failed: " + child.out);
    }
    result.matches = matches;
    return result;
}

// ---------------------------------------------------------------------------------------------

// Keeps the real time per iteration of every benchmark for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Correctness checks fail the run; speed and memory targets are reported only, since their
// figures depend on the machine.
struct Check {
    std::string what;
    bool ok;
    bool target = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--probe") return probe(argv[2], argv[3]);

    benchmark::Initialize(&argc, argv);
    ::signal(SIGPIPE, SIG_IGN);  // a probe that dies mid-list shows as a write error, not as our death
    const fs::path previous = fs::current_path();
    int status = 0;
    std::vector<Check> checks;

    try {
        const TempDir folder("zandroft-bench");
        const fs::path dir = folder.root();
        fs::current_path(dir);
        std::printf("Generating lists in %s ...\n", dir.c_str());
        const ListFigures big = writeListFile(dir / "BIG.LST", 100ULL << 20);
        std::printf("BIG.LST: %llu bytes, %llu boards, %llu with \"%s\", %llu in area %s, %llu in %s\n",
                    static_cast<unsigned long long>(big.bytes), static_cast<unsigned long long>(big.lines),
                    static_cast<unsigned long long>(big.rareLines), std::string(rareWord).c_str(),
                    static_cast<unsigned long long>(big.areaLines), searchedAreaCode.c_str(),
                    static_cast<unsigned long long>(big.stateLines), std::string(searchedState).c_str());

        const fs::path bigPath = dir / "BIG.LST";
        std::uint64_t grepped = grepCount(bigPath);
        checks.push_back({"grep counts the rare lines", grepped == big.rareLines});

        SearchResult keyWord{}, area{}, state{};
        benchmark::RegisterBenchmark("grep -F -i -c", [&](benchmark::State& s) {
            for (auto _ : s) benchmark::DoNotOptimize(grepCount(bigPath));
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark("runSearch key word", [&](benchmark::State& s) {
            for (auto _ : s) keyWord = searchOnce("BIG.LST", SearchMode::keyWord, typedKeyWord());
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark("runSearch area code", [&](benchmark::State& s) {
            for (auto _ : s) area = searchOnce("BIG.LST", SearchMode::areaCode, searchedAreaCode);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        std::string stateText(1, ' ');
        stateText += searchedState;
        benchmark::RegisterBenchmark("runSearch state", [&](benchmark::State& s) {
            for (auto _ : s) state = searchOnce("BIG.LST", SearchMode::state, stateText);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

        // The same scan with nothing to show: what the state test costs apart from the output.
        benchmark::RegisterBenchmark("runSearch state, none", [&](benchmark::State& s) {
            for (auto _ : s) benchmark::DoNotOptimize(searchOnce("BIG.LST", SearchMode::state, " ZZ"));
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

        RecordingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        // A --benchmark_filter may have left some out.
        auto ran = [&reporter](const char* name) { return reporter.seconds.count(name) != 0; };
        if (ran("runSearch key word"))
            checks.push_back({"key word finds every rare line", keyWord.matches == big.rareLines});
        if (ran("runSearch area code"))
            checks.push_back({"area code finds every line of its area", area.matches == big.areaLines});
        if (ran("runSearch state"))
            checks.push_back({"state finds every line of its state", state.matches == big.stateLines});

        std::printf("\nSpeed over a %.0f MiB list (%llu lines):\n", static_cast<double>(big.bytes) / (1 << 20),
                    static_cast<unsigned long long>(big.lines));
        double grepTime = ran("grep -F -i -c") ? reporter.seconds["grep -F -i -c"] : 0;
        double keyTime = ran("runSearch key word") ? reporter.seconds["runSearch key word"] : 0;
        for (const char* name : {"grep -F -i -c", "runSearch key word", "runSearch area code", "runSearch state",
                                 "runSearch state, none"}) {
            if (!ran(name)) continue;
            double t = reporter.seconds[name];
            std::printf("  %-22s %8.1f ms  %5.2fx grep  %7.0f MiB/s\n", name, t * 1e3,
                        grepTime > 0 ? t / grepTime : 0.0, static_cast<double>(big.bytes) / (1 << 20) / t);
        }
        if (grepTime > 0 && keyTime > 0)
            checks.push_back({"few matches, key word at most 0.7x grep -F -i -c", keyTime <= 0.7 * grepTime, true});
        // 5% is about the spread of these figures from one run to the next.
        if (keyTime > 0 && ran("runSearch area code"))
            checks.push_back({"area code no slower than key word (within 5%)",
                              reporter.seconds["runSearch area code"] <= keyTime * 1.05, true});
        if (keyTime > 0 && ran("runSearch state"))
            checks.push_back({"state no slower than key word (within 5%)",
                              reporter.seconds["runSearch state"] <= keyTime * 1.05, true});
        fs::remove(bigPath);

        std::printf("\nPeak resident memory of one key-word search (a fresh process each):\n");
        const ListFigures small = writeListFile(dir / "SMALL.LST", 10ULL << 20);
        ProbeResult smallProbe = runProbe(dir, "SMALL.LST");
        std::printf("  10 MiB list          %8ld KiB\n", smallProbe.peakKib);
        checks.push_back({"10 MiB list: every rare line found", smallProbe.matches == small.rareLines});
        fs::remove(dir / "SMALL.LST");

        // The gigabyte list never touches the disk: it is generated into a FIFO as the child reads it.
        // The door reads a FIFO that has no writer when it opens it as empty, so the writer is
        // there first: opened for reading and writing, which waits for no partner.
        const fs::path fifo = dir / "HUGE.LST";
        if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
        const int feedFd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (feedFd < 0) throw std::runtime_error("cannot open the FIFO");
        ListFigures huge;
        ProbeResult hugeProbe = runProbe(dir, "HUGE.LST", [&] {
            huge = writeList(feedFd, 1ULL << 30);
            ::close(feedFd);
        });
        std::printf("  1 GiB list (FIFO)    %8ld KiB\n", hugeProbe.peakKib);
        checks.push_back({"1 GiB list: every rare line found", hugeProbe.matches == huge.rareLines});
        checks.push_back({"peak memory the same for 10 MiB and 1 GiB",
                          hugeProbe.peakKib <= smallProbe.peakKib + 512, true});
        fs::remove(fifo);

        const std::uint64_t longLine = 64ULL << 20;
        const ListFigures withLong = writeLongLineFile(dir / "LONG.LST", longLine);
        ProbeResult longProbe = runProbe(dir, "LONG.LST");
        std::printf("  one 64 MiB line      %8ld KiB\n", longProbe.peakKib);
        checks.push_back({"64 MiB line found and shown whole",
                          longProbe.matches == withLong.rareLines && longProbe.longestText == longLine});
        checks.push_back({"64 MiB line: peak memory at most 1.2x the line",
                          static_cast<double>(longProbe.peakKib) <= 1.2 * static_cast<double>(longLine / 1024), true});
        fs::remove(dir / "LONG.LST");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zandroft_bench: %s\n", error.what());
        status = 1;
    }

    std::printf("\nChecks and targets:\n");
    for (const Check& check : checks) {
        const char* mark = check.ok ? (check.target ? " met  " : "  ok  ") : (check.target ? "missed" : " FAIL ");
        std::printf("  [%s] %s\n", mark, check.what.c_str());
        if (!check.ok && !check.target) status = 1;
    }
    fs::current_path(previous);
    return status;
}
