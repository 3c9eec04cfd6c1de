#include "modules/granulators/GrainEngine.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tarvik {
namespace grain_engine_test {

std::vector<Sample> rampFrames(int32_t frames)
{
    std::vector<Sample> x(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        x[static_cast<size_t>(i)] = static_cast<Sample>(i) / 1024;
    return x;
}

GrainSettings steady(int32_t hold, double pitch)
{
    GrainSettings s;
    s.minStatic = s.maxStatic = hold;
    s.zeroPercent = 1.0;
    s.minPitch = s.maxPitch = pitch;
    s.stretch1 = s.stretch2 = 0.0;
    return s;
}

// Every window against (1 - cos(pi j / W)) / 2; "Fade" 0 gives W = 1 and
// values past the table's size stop at it.
TEST(GrainEngine, WindowFollowsRaisedCosine)
{
    GrainEngine e(4000);
    const struct {
        int32_t fade, w;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}, {1000, 1000}, {4000, 4000}, {9000, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade);
        e.setWindow(c.fade);
        ASSERT_EQ(e.windowLength(), c.w);
        for (int32_t j = 0; j < c.w; ++j)
            ASSERT_NEAR(e.windowEntry(j), (1.0 - std::cos(std::numbers::pi * j / c.w)) / 2.0, 1e-15) << j;
    }
    e.setWindow(0);
    EXPECT_EQ(e.windowEntry(0), 0.0);
}

// A hold with counter c lasts c + 1 samples, a crossfade W samples; the
// phases cycle 2 -> 0 -> 3 -> 1 -> 2, the first sample being voice A at 0.
TEST(GrainEngine, HoldsAndCrossfadesLastTheirLengths)
{
    const std::vector<Sample> x = rampFrames(5000);
    const struct {
        int32_t hold, fade;
    } cases[] = {{100, 4}, {0, 1}, {3, 0}, {17, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hold);
        GrainEngine e(4000);
        e.setWindow(c.fade);
        e.setFile(x.data(), x.data(), 5000);
        e.restart();
        e.beginBlock(steady(c.hold, 1.0));
        std::vector<int32_t> phases;
        Sample o1 = 0, o2 = 0;
        for (int i = 0; i < 2000; ++i) {
            phases.push_back(e.phase());
            e.run(&o1, &o2, 1);
            if (i == 0) {
                EXPECT_EQ(o1, 0);
            }
        }
        // Runs of equal phases after the first (restart) sample.
        std::vector<std::pair<int32_t, int>> runs;
        for (size_t i = 1; i < phases.size(); ++i) {
            if (runs.empty() || runs.back().first != phases[i])
                runs.push_back({phases[i], 0});
            ++runs.back().second;
        }
        runs.pop_back();  // cut off by the end
        ASSERT_GE(runs.size(), 4u);
        const int32_t order[] = {0, 3, 1, 2};
        const int w = std::max(c.fade, 1);
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(runs[k].first, order[k % 4]) << k;
            EXPECT_EQ(runs[k].second, runs[k].first < 2 ? w : c.hold + 1) << k;
        }
    }
}

// Pitch bounds: 1 and 1 read at the file's own speed, 0 and 0 stand still,
// -2 .. 0 with "Change Pitch" 0 stays at -1; with "Stretch" 0 every grain
// starts at 0.
TEST(GrainEngine, PitchAndGrainStarts)
{
    const std::vector<Sample> x = rampFrames(3000);
    for (const double pitch : {1.0, 0.0, -1.0}) {
        SCOPED_TRACE(pitch);
        GrainEngine e(4000);
        e.setWindow(0);
        e.setFile(x.data(), x.data(), 3000);
        e.restart();
        GrainSettings s = steady(200, pitch);
        if (pitch < 0) {
            s.minPitch = -2;
            s.maxPitch = 0;
            s.changePitch = 0;
        }
        e.beginBlock(s);
        std::vector<Sample> o1(1000), o2(1000);
        e.run(o1.data(), o2.data(), 1000);
        EXPECT_EQ(e.pitchA(), pitch);
        EXPECT_EQ(e.pitchB(), pitch);
        EXPECT_EQ(e.lastGrainStart(), 0.0);
        // Inside voice B's first hold (samples 2 .. 202) each step is the pitch.
        for (size_t i = 10; i < 200; ++i) {
            const double step = (o1[i + 1] - o1[i]) * 1024;
            if (pitch < 0 && o1[i + 1] > o1[i])
                continue;  // wrapped below 0
            EXPECT_NEAR(step, pitch, 1e-9) << i;
        }
        EXPECT_EQ(o1, o2);
    }
}

// Positions and grain starts stay inside 0 .. frames - 1, also with a spread
// of twice the file, fast pitches and long runs.
TEST(GrainEngine, PositionsStayInsideTheFile)
{
    const std::vector<Sample> x = rampFrames(50);
    GrainEngine e(4000);
    e.setWindow(3);
    e.setFile(x.data(), x.data(), 50);
    e.restart();
    GrainSettings s;
    s.minStatic = 0;
    s.maxStatic = 5;
    s.minPitch = -2;
    s.maxPitch = 2;
    s.changePitch = 0.01;
    s.stretch1 = 2;
    s.stretch2 = 0.01;
    std::vector<Sample> o1(64), o2(64);
    for (int block = 0; block < 500; ++block) {
        e.beginBlock(s);
        e.run(o1.data(), o2.data(), 64);
        for (const double p : {e.positionA(), e.positionB(), e.lastGrainStart()}) {
            ASSERT_GE(p, 0.0);
            ASSERT_LT(p, 49.0);
        }
        for (const Sample v : o1)
            ASSERT_TRUE(v >= 0 && v <= 49.0 / 1024);
    }
}

// Files of 0 or 1 frames are no file: silence, and the wrap never runs; a
// 2-frame file plays.
TEST(GrainEngine, TooShortFilesAreNoFile)
{
    const std::vector<Sample> x = {0.5, 0.25};
    std::vector<Sample> o1(16, 1), o2(16, 1);
    for (const int32_t frames : {0, 1}) {
        GrainEngine e(4000);
        e.setFile(x.data(), x.data(), frames);
        e.restart();
        e.beginBlock(steady(0, 1.0));
        e.run(o1.data(), o2.data(), 16);
        EXPECT_FALSE(e.hasFile());
        EXPECT_EQ(o1, std::vector<Sample>(16, 0));
    }
    GrainEngine e(4000);
    e.setFile(x.data(), x.data(), 2);
    e.restart();
    e.beginBlock(steady(0, 1.0));
    e.run(o1.data(), o2.data(), 16);
    EXPECT_EQ(o1[0], 0.5);
}

// "Zero Percent": a grain sounds when its draw is at most the threshold.
TEST(GrainEngine, SilentGrainsFollowTheirDraw)
{
    const std::vector<Sample> x(100, 0.5);
    for (const bool loud : {true, false}) {
        // Walks draw too; every draw is the same value.
        test::ScriptedRandom draws({loud ? 1000 : 2147483647});
        GrainEngine e(4000);
        e.setWindow(0);
        e.setFile(x.data(), x.data(), 100);
        e.restart();
        GrainSettings s = steady(10, 1.0);
        s.zeroPercent = 0.5;
        e.beginBlock(s);
        std::vector<Sample> o1(40), o2(40);
        e.run(o1.data(), o2.data(), 40);
        EXPECT_EQ(o1[0], 0.5);  // voice A sounds after a restart
        EXPECT_EQ(o1[20], loud ? 0.5 : 0.0);
    }
}

} // namespace grain_engine_test
} // namespace tarvik
