#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "check/column_census.h"
#include "text/text_file.h"

// What a run of whole lines from TextFile::readLineRun holds, counted from bit masks of its CR
// and LF bytes, 64 bytes to a word: the lines, their ends and the non-empty ones come from
// word operations, with no step per line. A CR that ends the run is counted alone; the file
// makes it a CR LF when the next run starts with the LF.
struct RunTally {
    LineEndCounts ends;
    std::uint64_t lines = 0;
    std::uint64_t nonEmptyLines = 0;
};

// The ways of looking at a run's bytes, from the narrowest: plain C++, then SSE2, AVX2 and
// AVX-512BW registers. The program uses the widest its processor has, chosen once.
enum class TallyWidth { plain, sse2, avx2, avx512bw };

// The widest way this processor and this build can run.
TallyWidth bestTallyWidth();
// For tests and for comparing the ways: every tally from now on looks at the bytes `width`'s
// way. False, with nothing changed, when this processor or this build cannot run it.
bool useTallyWidth(TallyWidth width);

// The lines and their ends; nonEmptyLines is left 0.
RunTally tallyLines(std::string_view run);
// The same, and the non-empty lines, each of which is counted into the followed columns: the
// only step a line costs.
RunTally tallyDataLines(std::string_view run, ColumnCensus::Followed& followed);
// The same for lines the reader has only shown (TextFile::peekLineRun), which it would not give
// as they stand when a NUL or a character 26 is among them: nothing then, and `followed` is left
// as it was.
std::optional<RunTally> tallyShownDataLines(std::string_view run, ColumnCensus::Followed& followed);
