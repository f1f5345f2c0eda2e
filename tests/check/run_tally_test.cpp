#include "check/run_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/column_census.h"
#include "check/tally_width_test.h"

namespace {

class LineTally : public TallyWidthTest {};

// What a run holds, taken a line at a time: a line ends at a CR, a CR LF or an LF; the last
// line counts without an end; a CR at the run's end stands alone.
struct Expected {
    RunTally tally;
    ColumnCensus::Followed followed;
};

Expected lineByLine(std::string_view run, ColumnCensus::Followed followed) {
    Expected e;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= run.size(); ++i) {
        const bool last = i == run.size();
        if (!last && run[i] != '\r' && run[i] != '\n') continue;
        if (last && start == run.size()) break;  // nothing after the last line end
        const std::size_t n = i - start;
        ++e.tally.lines;
        if (n > 0) {
            ++e.tally.nonEmptyLines;
            followed.count(run.data() + start, n);
        }
        if (last) break;
        if (run[i] == '\r' && i + 1 < run.size() && run[i + 1] == '\n') {
            ++e.tally.ends.crLf;
            ++i;
        } else {
            ++(run[i] == '\r' ? e.tally.ends.cr : e.tally.ends.lf);
        }
        start = i + 1;
    }
    e.followed = followed;
    return e;
}

// The columns a survey may follow: none, one of each kind (as for a list laid out as
// configured), and several.
std::vector<ColumnCensus::Followed> followedKinds() {
    ColumnCensus::Followed none;
    ColumnCensus::Followed oneEach;
    oneEach.area[0] = 0;
    oneEach.state[0] = 5;
    oneEach.areaCount = oneEach.stateCount = 1;
    ColumnCensus::Followed several;
    const std::size_t areas[] = {0, 2, 4, 63, 70};
    const std::size_t states[] = {5, 62, 64};
    for (const std::size_t a : areas) several.area[several.areaCount++] = a;
    for (const std::size_t s : states) several.state[several.stateCount++] = s;
    return {none, oneEach, several};
}

// Line ends, digits, blanks and capitals, mostly short lines, so that line ends and codes fall
// at every place in a word and across its edges.
std::vector<char> randomRun(std::uint64_t& seed, std::size_t size) {
    static constexpr char bytes[] = "\r\n\r\n\n\r  0123456789 NJTXnjx-";
    std::vector<char> run(size);
    for (char& c : run) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        c = bytes[seed % (sizeof bytes - 1)];
    }
    return run;
}

void expectSame(const RunTally& got, const RunTally& want, bool nonEmptyCounted, const std::string& what) {
    EXPECT_EQ(got.lines, want.lines) << what;
    EXPECT_EQ(got.ends.crLf, want.ends.crLf) << what;
    EXPECT_EQ(got.ends.cr, want.ends.cr) << what;
    EXPECT_EQ(got.ends.lf, want.ends.lf) << what;
    EXPECT_EQ(got.nonEmptyLines, nonEmptyCounted ? want.nonEmptyLines : 0) << what;
}

void expectSameHits(const ColumnCensus::Followed& got, const ColumnCensus::Followed& want, const std::string& what) {
    for (std::size_t k = 0; k < want.areaCount; ++k) EXPECT_EQ(got.areaHits[k], want.areaHits[k]) << what << ", area " << k;
    for (std::size_t k = 0; k < want.stateCount; ++k) EXPECT_EQ(got.stateHits[k], want.stateHits[k]) << what << ", state " << k;
}

// Every length of run up to a few words, so that the whole words and the padded tail meet at
// every place, and a few long ones; each tally as a line-by-line reading has it. The run lies in
// a buffer of its exact size, so that a byte read past it is caught under AddressSanitizer.
TEST_P(LineTally, CountsLinesEndsAndColumnsAsALineByLineReading) {
    std::uint64_t seed = 88172645463325252ULL;
    std::vector<std::size_t> sizes;
    for (std::size_t n = 0; n <= 260; ++n) sizes.push_back(n);
    for (const std::size_t n : {4095u, 4096u, 65537u}) sizes.push_back(n);
    for (const std::size_t size : sizes) {
        const std::vector<char> bytes = randomRun(seed, size);
        const std::string_view run(bytes.data(), bytes.size());
        const std::string what = "size " + std::to_string(size);
        expectSame(tallyLines(run), lineByLine(run, {}).tally, false, what);
        for (const ColumnCensus::Followed& kind : followedKinds()) {
            const Expected want = lineByLine(run, kind);
            const std::string with = what + ", " + std::to_string(kind.areaCount) + " area columns";
            ColumnCensus::Followed data = kind;
            expectSame(tallyDataLines(run, data), want.tally, true, with);
            expectSameHits(data, want.followed, with);
            ColumnCensus::Followed shown = kind;
            const std::optional<RunTally> tally = tallyShownDataLines(run, shown);
            ASSERT_TRUE(tally.has_value()) << with;
            expectSame(*tally, want.tally, true, with + ", shown");
            expectSameHits(shown, want.followed, with + ", shown");
        }
    }
}

// A NUL or a 26 at every place in runs of every length up to a few words: the lines shown are
// then left to the reader, the followed columns as they were.
TEST_P(LineTally, LeavesShownLinesWithANulOrA26ToTheReader) {
    std::uint64_t seed = 2463534242ULL;
    for (std::size_t size = 1; size <= 200; ++size) {
        const std::vector<char> clean = randomRun(seed, size);
        for (std::size_t at = 0; at < size; ++at) {
            for (const char dropped : {'\0', '\x1a'}) {
                std::vector<char> bytes = clean;
                bytes[at] = dropped;
                for (const ColumnCensus::Followed& kind : followedKinds()) {
                    ColumnCensus::Followed shown = kind;
                    shown.areaHits[0] = 7;  // left as it was
                    EXPECT_FALSE(tallyShownDataLines(std::string_view(bytes.data(), size), shown).has_value())
                        << "size " << size << ", byte " << int{dropped} << " at " << at;
                    EXPECT_EQ(shown.areaHits[0], 7u);
                }
            }
        }
    }
}

INSTANTIATE_FOR_EVERY_TALLY_WIDTH(LineTally);

}  // namespace
