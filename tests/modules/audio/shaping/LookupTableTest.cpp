#include "modules/audio/shaping/LookupTable.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kLookupTol = sizeof(Sample) == sizeof(double) ? 1e-10 : 2e-6;

TEST(LookupTable, FreshTableIsOneSinePeriodReadLinearly)
{
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable);
    std::vector<Sample> x;
    for (int i = 0; i < 512; ++i)
        x.push_back(static_cast<Sample>(i + 0.5));
    x.push_back(static_cast<Sample>(512.25));
    bench.setInput(0, x);
    bench.runBlocks(9);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR(bench.output(0)[i], std::sin(2 * M_PI * (i + 0.5) / 512), 2e-5) << i;
    EXPECT_NEAR(bench.output(0)[512], 0.75 * t.entry(0) + 0.25 * t.entry(1), 1e-6);
}

TEST(LookupTable, IndexingOfTheSixModes)
{
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable);
    // Entry k holds k, so reads show which entries were used.
    for (int k = 0; k < 512; ++k)
        bench.setParameter(k, k / 1000.0);
    auto e = [&](int k) { return static_cast<double>(t.entry(k & 511)); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x;
        int mode;
        double want;
    } cases[] = {
        {3.99, 0, e(3)},
        {-0.5, 0, e(0)},
        {-1.5, 0, e(511)},
        {512 + 2.7, 0, e(2)},
        {2.5, 1, e(3)},
        {2.49, 1, e(2)},
        {-0.5, 1, e(0)},
        {-1.5, 1, e(511)},
        {511.5, 2, 0.5 * (e(511) + e(0))},
        {10.25, 2, 0.75 * e(10) + 0.25 * e(11)},
        {1e6, 0, e(1000000 & 511)},
        {1e6 + 0.5, 2, 0.5 * (e(1000000 & 511) + e((1000000 + 1) & 511))},
        {4294967296.0 + 7, 0, e(7)},
        {nan, 2, e(0)},
        // On a straight stretch every interpolation is exact.
        {20.3, 3, 0.0203},
        {20.3, 4, 0.0203},
        {20.3, 5, 0.0203},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(t.read(c.x, c.mode), c.want, kLookupTol) << c.x << " mode " << c.mode;
    // Wrapped neighbours at both ends, in every mode.
    for (int mode = 0; mode < 6; ++mode) {
        EXPECT_TRUE(std::isfinite(t.read(0.5, mode)));
        EXPECT_TRUE(std::isfinite(t.read(511.5, mode)));
        EXPECT_TRUE(std::isfinite(t.read(-1e12, mode)));
    }
}

TEST(LookupTable, PointsKeepTheirDouble)
{
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable(1024));
    bench.setParameter(0, 0.1);
    double v = 0;
    t.getParameter(0)->getValue(v);
    EXPECT_EQ(t.entry(0), static_cast<Sample>(v));
}

// Chooses "Audio File" as the panel does: the text, announced.
void chooseLookupFile(LookupTable& t, const std::string& name)
{
    Parameter* file = t.getParameter(t.audioFileId());
    t.setParameterValue(t.audioFileId(), name);
    t.fireParameterUpdate(file, true);
}

TEST(LookupTable, ChoosingAPooledFileSetsEveryPointFromItsFirstChannel)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    const struct {
        int size;
        size_t frames;
    } cases[] = {{512, 100}, {512, 600}, {1024, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " points, " << c.frames << " frames");
        const auto left = test::distinctSamples(c.frames, 0.0f), right = test::distinctSamples(c.frames, 0.5f);
        const std::string name = files.add("f" + std::to_string(c.frames) + ".wav", {left, right});
        ASSERT_FALSE(name.empty());
        ModuleBench bench(44100, 64);
        LookupTable& t = bench.load(new LookupTable(c.size));
        chooseLookupFile(t, name);
        EXPECT_EQ(t.fileName(), name);
        for (int j = 0; j < c.size; ++j) {
            const Sample want = static_cast<size_t>(j) < c.frames ? static_cast<Sample>(left[j]) : Sample(0);
            ASSERT_EQ(t.entry(j), want) << j;
            ASSERT_EQ(bench.parameter(j), static_cast<double>(want)) << j;
        }
        // The same name again leaves points edited since untouched.
        bench.setParameter(5, 0.875);
        chooseLookupFile(t, name);
        EXPECT_EQ(t.entry(5), static_cast<Sample>(0.875));
    }
}

TEST(LookupTable, NoneOrAnUnloadedFileLeaveTheTable)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    const auto samples = test::distinctSamples(100, 0.0f);
    const std::string name = files.add("short.wav", {samples});
    ASSERT_FALSE(name.empty());
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable);
    chooseLookupFile(t, name);
    ASSERT_EQ(t.entry(7), static_cast<Sample>(samples[7]));

    chooseLookupFile(t, "        None");
    EXPECT_EQ(t.fileName(), "        None");
    EXPECT_EQ(t.entry(7), static_cast<Sample>(samples[7]));
    EXPECT_EQ(t.entry(300), 0);

    chooseLookupFile(t, name);
    ASSERT_TRUE(files.pool->removeFile(files.folder / "short.wav"));
    EXPECT_EQ(t.getParameter(t.audioFileId())->getStringValue(), "        None");
    EXPECT_EQ(t.getParameter(t.audioFileId())->getChoices(), (std::vector<std::string>{"        None"}));
    EXPECT_EQ(t.entry(7), static_cast<Sample>(samples[7]));
}

TEST(LookupTable, AReopenedPatchFillsTheTableFromItsPooledFile)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    const auto samples = test::distinctSamples(100, 0.0f);
    const std::string name = files.add("patch.wav", {samples, test::distinctSamples(100, 0.5f)});
    ASSERT_FALSE(name.empty());
    // Loading sets the saved values before the module is initialised.
    for (const std::string& saved : {name, std::string("        None")}) {
        SCOPED_TRACE(saved);
        auto* fresh = new LookupTable;
        ASSERT_TRUE(fresh->setParameterValue(fresh->audioFileId(), saved));
        ModuleBench bench(44100, 64);
        LookupTable& t = bench.load(fresh);
        const bool pooled = saved == name;
        EXPECT_EQ(t.entry(42), pooled ? static_cast<Sample>(samples[42]) : static_cast<Sample>(bench.parameter(42)));
        EXPECT_EQ(t.entry(200), pooled ? 0 : static_cast<Sample>(bench.parameter(200)));
        // The points keep their saved values.
        EXPECT_NEAR(bench.parameter(42), std::sin(42 * 6.283185307179586 / 512), 1e-12);
        EXPECT_EQ(t.fileName(), saved);
        bench.setInput(0, {42, 200});
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[0], t.entry(42));
    }
}

TEST(LookupTable, RecallingAPresetAppliesItsFileAgain)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    const auto samples = test::distinctSamples(100, 0.0f);
    const std::string name = files.add("preset.wav", {samples});
    ASSERT_FALSE(name.empty());
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable);
    chooseLookupFile(t, name);
    bench.setParameter(5, 0.875);
    ASSERT_EQ(t.addPreset(false, true), 1);
    chooseLookupFile(t, "        None");
    ASSERT_EQ(t.addPreset(false, true), 2);

    // The saved points come first, then the file that differs from the
    // one applied last overwrites them.
    t.recallPreset(0);
    EXPECT_EQ(t.fileName(), name);
    EXPECT_EQ(bench.parameter(5), static_cast<double>(samples[5]));
    EXPECT_EQ(t.entry(5), static_cast<Sample>(samples[5]));
}

} // namespace
} // namespace tarvik
