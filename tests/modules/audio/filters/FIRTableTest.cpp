#include "modules/audio/filters/FIRTable.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kFirTableTol = sizeof(Sample) == sizeof(double) ? 1e-12 : 2e-6;

std::vector<Sample> firRamp(size_t n)
{
    std::vector<Sample> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<Sample>(std::sin(0.1 * i) + 0.01 * i);
    return x;
}

TEST(FIRTable, NewModulePassesItsInputAndReportsHalfTheLength)
{
    ModuleBench bench(44100, 64);
    bench.load(new FIRTable);
    const auto x = firRamp(256);
    bench.setInput(0, x);
    bench.runBlocks(4);
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(bench.output(0)[i], x[i]) << i;
        ASSERT_EQ(bench.output(1)[i], 2048);
    }
}

TEST(FIRTable, PointsAndLengthShapeTheConvolution)
{
    const struct {
        int length;
        int latency;
    } cases[] = {{1, 0}, {2, 1}, {5, 2}, {4096, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ModuleBench bench(44100, 64);
        FIRTable& m = bench.load(new FIRTable);
        bench.setParameter(0, 0.5);
        bench.setParameter(1, 0.25);
        bench.setParameter(4, -0.125);
        bench.setParameter(FIRTable::kLengthId, c.length);
        const auto x = firRamp(128);
        bench.setInput(0, x);
        bench.runBlocks(2);
        const double w[] = {0.5, 0.25, 0, 0, -0.125};
        for (size_t n = 0; n < x.size(); ++n) {
            double want = 0;
            for (int k = 0; k < std::min(c.length, 5); ++k)
                if (n >= static_cast<size_t>(k))
                    want += w[k] * x[n - k];
            ASSERT_NEAR(bench.output(0)[n], want, kFirTableTol) << n;
            ASSERT_EQ(bench.output(1)[n], c.latency);
        }
        EXPECT_EQ(m.length(), c.length);
    }
}

TEST(FIRTable, PointsAreKeptInSinglePrecision)
{
    ModuleBench bench(44100, 64);
    FIRTable& m = bench.load(new FIRTable);
    bench.setParameter(3, 0.1);
    EXPECT_EQ(m.working(3), static_cast<Sample>(0.1f));
    EXPECT_EQ(m.source(3), static_cast<Sample>(0.1f));
}

TEST(FIRTable, FadeWeightsTheLastSixMilliseconds)
{
    ModuleBench bench(48000, 64);
    FIRTable& m = bench.load(new FIRTable);
    for (int k : {0, 3807, 3808, 3809, 4095})
        bench.setParameter(k, 0.5);
    bench.setParameter(FIRTable::kFadeId, 1);
    const int F = 288;
    EXPECT_EQ(m.working(3807), static_cast<Sample>(0.5));
    EXPECT_EQ(m.working(3808), static_cast<Sample>(0.5));  // distance F: weight 1
    EXPECT_NEAR(m.working(3809), 0.5 * (1 - std::sin(M_PI / 2 * 1 / F)), kFirTableTol);
    EXPECT_NEAR(m.working(4095), 0.5 * (1 - std::sin(M_PI / 2 * (F - 1) / F)), kFirTableTol);
    EXPECT_EQ(m.source(4095), static_cast<Sample>(0.5));

    // Shorter than the fade: every entry is weighted, the first below 1.
    bench.setParameter(FIRTable::kLengthId, 100);
    bench.setParameter(FIRTable::kFadeId, 0);
    EXPECT_EQ(m.working(4095), static_cast<Sample>(0.5));
    bench.setParameter(FIRTable::kFadeId, 1);
    EXPECT_NEAR(m.working(0), 0.5 * (1 - std::sin(M_PI / 2 * (F - 100) / F)), kFirTableTol);
}

TEST(FIRTable, FadeFollowsALengthChange)
{
    ModuleBench bench(48000, 256);
    FIRTable& m = bench.load(new FIRTable);
    bench.setParameter(0, 0);
    bench.setParameter(999, 0.5);
    bench.setParameter(FIRTable::kFadeId, 1);
    bench.setParameter(FIRTable::kLengthId, 1000);
    const int F = 288;
    const double faded = 0.5 * (1 - std::sin(M_PI / 2 * (F - 1) / F));
    EXPECT_NEAR(m.working(999), faded, kFirTableTol);
    // The convolution uses the faded tail of the new length.
    std::vector<Sample> impulse(1024, 0);
    impulse[0] = 1;
    bench.setInput(0, impulse);
    bench.runBlocks(4);
    EXPECT_NEAR(bench.output(0)[999], faded, kFirTableTol);
    EXPECT_EQ(bench.output(1)[0], 500);
}

TEST(FIRTable, PooledFileChoicesAndImpulse)
{
    ModuleBench bench(44100, 64);
    FIRTable& m = bench.load(new FIRTable);
    Parameter* file = m.getParameter(FIRTable::kAudioFileId);
    m.mediaFileAdded("/a/kick.wav", "kick.wav", 0);
    m.mediaFileAdded("/a/snare.wav", "snare.wav", 0);
    EXPECT_EQ(file->getChoices(), (std::vector<std::string>{"        None", "kick.wav", "snare.wav"}));

    std::vector<float> samples(100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.01f * static_cast<float>(i) - 0.3f;
    bench.setParameter(200, 0.7);
    m.applyImpulse(samples.data(), samples.size());
    EXPECT_EQ(m.length(), 100);
    EXPECT_EQ(m.working(42), static_cast<Sample>(samples[42]));
    EXPECT_EQ(m.working(200), 0);

    m.setParameterInt(file, 2);
    m.fireParameterUpdate(file, true);
    m.mediaFileRemoved("/a/snare.wav", "snare.wav", 0);
    EXPECT_EQ(file->getStringValue(), "        None");
    EXPECT_EQ(file->getChoices(), (std::vector<std::string>{"        None", "kick.wav"}));
    EXPECT_EQ(m.working(42), static_cast<Sample>(samples[42]));
}

} // namespace
} // namespace tarvik
