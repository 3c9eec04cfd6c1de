#include "modules/common/RealtimeRandom.h"

#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

// The draws cover the whole range of rand() and nothing outside it, and
// scale to -1..1 the way the modules scale rand().
TEST(RealtimeRandom, RangeAndScaling)
{
    RealtimeRandom::seed(7);
    int32_t lo = RealtimeRandom::kMax, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        const int32_t v = RealtimeRandom::next();
        ASSERT_GE(v, 0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, RealtimeRandom::kMax / 10000);
    EXPECT_GT(hi, RealtimeRandom::kMax - RealtimeRandom::kMax / 10000);
    EXPECT_DOUBLE_EQ(0 * RealtimeRandom::kBipolarScale - 1.0, -1.0);
    EXPECT_DOUBLE_EQ(RealtimeRandom::kMax * RealtimeRandom::kBipolarScale - 1.0, 1.0);
}

// A seed fixes the sequence; threads drawing at once share it out between
// them without losing or repeating a draw.
TEST(RealtimeRandom, ConcurrentDrawsShareOneSequence)
{
    constexpr int kThreads = 4, kEach = 20000;
    RealtimeRandom::seed(12345);
    std::vector<int32_t> alone(kThreads * kEach);
    for (int32_t& v : alone)
        v = RealtimeRandom::next();

    RealtimeRandom::seed(12345);
    std::vector<std::vector<int32_t>> drawn(kThreads, std::vector<int32_t>(kEach));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int32_t& v : drawn[size_t(t)])
                v = RealtimeRandom::next();
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<int32_t> together;
    for (const auto& d : drawn)
        together.insert(together.end(), d.begin(), d.end());
    std::sort(alone.begin(), alone.end());
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, alone);
}

TEST(RealtimeRandom, InjectedSourceReplacesTheGeneratorUntilRestored)
{
    RealtimeRandom::seed(1);
    const int32_t first = RealtimeRandom::next();
    RealtimeRandom::seed(1);
    {
        test::ScriptedRandom scripted({5, 0, RealtimeRandom::kMax});
        EXPECT_EQ(RealtimeRandom::next(), 5);
        EXPECT_DOUBLE_EQ(RealtimeRandom::bipolar(), -1.0);
        EXPECT_DOUBLE_EQ(RealtimeRandom::bipolar(), 1.0);
        EXPECT_EQ(scripted.drawn(), 3u);
    }
    EXPECT_EQ(RealtimeRandom::next(), first);
}

} // namespace
} // namespace tarvik
