#pragma once
// A test that runs once for each way the line tally can look at a run's bytes, so that the
// narrower ways, which the machines running the tests never choose, are tested too. A way this
// processor cannot run is skipped.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "check/run_tally.h"

class TallyWidthTest : public ::testing::TestWithParam<TallyWidth> {
protected:
    void SetUp() override {
        if (!useTallyWidth(GetParam())) GTEST_SKIP() << "this processor or build cannot run the " << name(GetParam()) << " tally";
    }
    void TearDown() override { useTallyWidth(bestTallyWidth()); }

public:
    static std::string name(TallyWidth width) {
        switch (width) {
            case TallyWidth::plain: return "plain";
            case TallyWidth::sse2: return "sse2";
            case TallyWidth::avx2: return "avx2";
            case TallyWidth::avx512bw: return "avx512bw";
        }
        return "unknown";
    }
    static std::string testName(const ::testing::TestParamInfo<TallyWidth>& test) { return name(test.param); }
};

inline void PrintTo(TallyWidth width, std::ostream* out) { *out << TallyWidthTest::name(width); }

// Every way, each test named after the way it runs.
#define INSTANTIATE_FOR_EVERY_TALLY_WIDTH(suite)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Widths, suite,                                                                          \
                             ::testing::Values(TallyWidth::plain, TallyWidth::sse2, TallyWidth::avx2, TallyWidth::avx512bw), \
                             TallyWidthTest::testName)
