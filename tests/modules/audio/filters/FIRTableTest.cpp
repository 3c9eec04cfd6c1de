/*
 * Checks a module that convolves its input with a table of up to 4096 points and reports half the
 * table length, rounded down, as latency on output 1. The points come from parameters or from the
 * first channel of a pooled WAV file, and an optional fade weights the end of the table. source
 * gives a point before the fade and working the value the convolution uses, so the fade tests
 * compare the two. Most tests load the module into a bench and then change parameters; the
 * reopened-patch test sets the file name before loading, and there the points and length keep
 * their own values.
 */
#include "modules/audio/filters/FIRTable.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kFirTableTol = sizeof(Sample) == sizeof(double) ? 1e-12 : 2e-6;

// A sine on a rising slope does not repeat itself, so a wrong delay or a misplaced point changes
// the output.
std::vector<Sample> firRamp(size_t n)
{
    std::vector<Sample> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<Sample>(std::sin(0.1 * i) + 0.01 * i);
    return x;
}

// Point 0 starts at 1 and the others at 0, which makes the convolution an exact copy of the input.
// The initial length is 4096, so the latency is 2048.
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
    // The latency is the length divided by two in whole numbers: 1 gives 0 and 5 gives 2. Points
    // at or past the length must have no effect, so length 1 leaves just the 0.5 of point 0.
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
        // Points 2 and 3 were never set and keep their initial 0.
        const double w[] = {0.5, 0.25, 0, 0, -0.125};
        for (size_t n = 0; n < x.size(); ++n) {
            double want = 0;
            // Input before the first sample counts as 0. With length 2 and n = 1 the sum is 0.5 *
            // x[1] + 0.25 * x[0]; with length 5 the -0.125 joins in from n = 4.
            for (int k = 0; k < std::min(c.length, 5); ++k)
                if (n >= static_cast<size_t>(k))
                    want += w[k] * x[n - k];
            ASSERT_NEAR(bench.output(0)[n], want, kFirTableTol) << n;
            ASSERT_EQ(bench.output(1)[n], c.latency);
        }
        EXPECT_EQ(m.length(), c.length);
    }
}

// Blocks run four outputs at a time and steps one: over three turns of the
// history, at every length that fills it or leaves it nearly full, both
// give the same bits.
TEST(FIRTable, BlocksAndStepsConvolveAlike)
{
    for (int length : {FIRTable::kPoints, FIRTable::kPoints - 3, 5, 1}) {
        SCOPED_TRACE(length);
        ModuleBench blocks(48000, 64), steps(48000, 64);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(new FIRTable);
            // Scatters repeatable values over -1 to 1, so that two swapped points would show. For
            // k = 1, 7919 % 2001 is 1916, which gives 0.916.
            for (int k = 0; k < FIRTable::kPoints; ++k)
                b->setParameter(k, double((k * 7919) % 2001 - 1000) / 1000.0);
            b->setParameter(FIRTable::kLengthId, length);
            // 4160 is the 4096 points plus one block of 64. Three times that is 12480 samples,
            // exactly 195 blocks.
            b->setInput(0, firRamp(3 * 4160));
        }
        ModuleBench::runBoth(blocks, steps, 3 * 4160 / 64);
        ModuleBench::expectSameOutputs(blocks, steps);
    }
}

TEST(FIRTable, PointsAreKeptInSinglePrecision)
{
    ModuleBench bench(44100, 64);
    FIRTable& m = bench.load(new FIRTable);
    bench.setParameter(3, 0.1);
    // 0.1 has no exact binary form, so with 64-bit samples a point kept in double precision would
    // differ from 0.1f and fail here.
    EXPECT_EQ(m.working(3), static_cast<Sample>(0.1f));
    EXPECT_EQ(m.source(3), static_cast<Sample>(0.1f));
}

TEST(FIRTable, FadeWeightsTheLastSixMilliseconds)
{
    ModuleBench bench(48000, 64);
    FIRTable& m = bench.load(new FIRTable);
    // Points on both sides of the fade's start, plus the last one. Point 0 is used further down,
    // with the short length.
    for (int k : {0, 3807, 3808, 3809, 4095})
        bench.setParameter(k, 0.5);
    bench.setParameter(FIRTable::kFadeId, 1);
    // 6 ms at 48000 Hz is 288 samples, so with 4096 points the fade starts at 4096 - 288 = 3808.
    const int F = 288;
    EXPECT_EQ(m.working(3807), static_cast<Sample>(0.5));
    EXPECT_EQ(m.working(3808), static_cast<Sample>(0.5));  // distance F: weight 1
    // The weight is 1 - sin(pi/2 * d / F), with d counted from the start of the fade. Here d is 1
    // and the weight about 0.9945; at 4095 d is 287 and the weight about 0.000015.
    EXPECT_NEAR(m.working(3809), 0.5 * (1 - std::sin(M_PI / 2 * 1 / F)), kFirTableTol);
    EXPECT_NEAR(m.working(4095), 0.5 * (1 - std::sin(M_PI / 2 * (F - 1) / F)), kFirTableTol);
    // The fade leaves the unweighted point alone, which is what lets it be switched off again
    // later.
    EXPECT_EQ(m.source(4095), static_cast<Sample>(0.5));

    // Shorter than the fade: every entry is weighted, the first below 1.
    bench.setParameter(FIRTable::kLengthId, 100);
    // Switching the fade off restores the full value even at 4095, far beyond the current length
    // of 100.
    bench.setParameter(FIRTable::kFadeId, 0);
    EXPECT_EQ(m.working(4095), static_cast<Sample>(0.5));
    bench.setParameter(FIRTable::kFadeId, 1);
    // The fade would start at 100 - 288 = -188, so entry 0 is already at d = 188 and its weight is
    // about 0.145.
    EXPECT_NEAR(m.working(0), 0.5 * (1 - std::sin(M_PI / 2 * (F - 100) / F)), kFirTableTol);
}

TEST(FIRTable, FadeFollowsALengthChange)
{
    ModuleBench bench(48000, 256);
    FIRTable& m = bench.load(new FIRTable);
    // Clears the initial 1, leaving point 999 as the sole source of output.
    bench.setParameter(0, 0);
    bench.setParameter(999, 0.5);
    bench.setParameter(FIRTable::kFadeId, 1);
    // The length changes after the fade is on, so the weights must be worked out again. The fade
    // now starts at 712, which puts 999 at d = 287.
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

// Stores the name first and then fires the update, so that the module finds the new name when it
// reacts.
void chooseFirFile(FIRTable& m, const std::string& name)
{
    m.setParameterValue(FIRTable::kAudioFileId, name);
    m.fireParameterUpdate(m.getParameter(FIRTable::kAudioFileId), true);
}

TEST(FIRTable, ChoosingAPooledFileSetsLengthAndPointsFromItsFirstChannel)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    // One file shorter than the table and one longer: 100 frames give length 100, while 10000 are
    // cut to 4096.
    const size_t frameCounts[] = {100, 10000};
    for (size_t frames : frameCounts) {
        SCOPED_TRACE(frames);
        // The second channel gets a different offset, so taking or mixing in the wrong channel
        // would show.
        const auto left = test::distinctSamples(frames, 0.0f);
        const std::string name = files.add("ir" + std::to_string(frames) + ".wav", {left, test::distinctSamples(frames, 0.5f)});
        ASSERT_FALSE(name.empty());
        ModuleBench bench(44100, 64);
        FIRTable& m = bench.load(new FIRTable);
        // An earlier edit beyond the short file's end; loading 100 frames must reset it to 0.
        bench.setParameter(3000, 0.7);
        chooseFirFile(m, name);
        const size_t n = std::min<size_t>(frames, FIRTable::kPoints);
        EXPECT_EQ(m.length(), static_cast<int32_t>(n));
        EXPECT_EQ(m.fileName(), name);
        for (int32_t k = 0; k < FIRTable::kPoints; ++k)
            ASSERT_EQ(m.working(k), static_cast<size_t>(k) < n ? static_cast<Sample>(left[k]) : Sample(0)) << k;
        // The same name again leaves later edits alone.
        bench.setParameter(FIRTable::kLengthId, 7);
        // A reload would put the length back to the file's, so 7 shows that an unchanged name is
        // not loaded again.
        chooseFirFile(m, name);
        EXPECT_EQ(m.length(), 7);
    }
}

TEST(FIRTable, NoneOrAnUnloadedFileLeaveTheImpulse)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    const auto samples = test::distinctSamples(100, 0.0f);
    const std::string kick = files.add("kick.wav", {samples}), snare = files.add("snare.wav", {samples});
    ASSERT_FALSE(snare.empty());
    ModuleBench bench(44100, 64);
    FIRTable& m = bench.load(new FIRTable);
    Parameter* file = m.getParameter(FIRTable::kAudioFileId);
    // The leading spaces belong to the name of the empty choice and must match exactly.
    EXPECT_EQ(file->getChoices(), (std::vector<std::string>{"        None", kick, snare}));

    chooseFirFile(m, snare);
    // Choosing no file does not clear the table: length and points from the last file stay.
    chooseFirFile(m, "        None");
    EXPECT_EQ(m.length(), 100);
    EXPECT_EQ(m.working(42), static_cast<Sample>(samples[42]));

    chooseFirFile(m, snare);
    // Removing the chosen file resets the choice and shortens the list, but the samples already
    // taken into the table stay in use.
    ASSERT_TRUE(files.pool->removeFile(files.folder / "snare.wav"));
    EXPECT_EQ(file->getStringValue(), "        None");
    EXPECT_EQ(file->getChoices(), (std::vector<std::string>{"        None", kick}));
    EXPECT_EQ(m.length(), 100);
    EXPECT_EQ(m.working(42), static_cast<Sample>(samples[42]));
}

TEST(FIRTable, AReopenedPatchConvolvesWithItsPooledFile)
{
    test::PooledWavFiles files;
    ASSERT_TRUE(files.attached);
    const auto samples = test::distinctSamples(100, 0.0f);
    const std::string name = files.add("room.wav", {samples});
    ASSERT_FALSE(name.empty());
    // Loading sets the saved values before the module is initialised.
    auto* fresh = new FIRTable;
    ASSERT_TRUE(fresh->setParameterValue(FIRTable::kAudioFileId, name));
    ModuleBench bench(44100, 64);
    FIRTable& m = bench.load(fresh);
    // Only the table takes the file: the points and "Length" keep their values.
    EXPECT_EQ(bench.parameter(0), 1.0);
    EXPECT_EQ(m.length(), FIRTable::kPoints);
    EXPECT_EQ(m.fileName(), name);
    std::vector<Sample> impulse(128, 0);
    impulse[0] = 1;
    // The response to an impulse reads the table back entry by entry: 100 file samples, then
    // zeros.
    bench.setInput(0, impulse);
    bench.runBlocks(2);
    for (size_t n = 0; n < impulse.size(); ++n)
        ASSERT_EQ(bench.output(0)[n], n < samples.size() ? static_cast<Sample>(samples[n]) : Sample(0)) << n;
    // A point edited afterwards changes only its own entry.
    bench.setParameter(1, 0.25);
    // Point parameter 2 never received the file's sample, so rebuilding the table from the
    // parameters on this edit would lose it.
    EXPECT_EQ(m.working(1), static_cast<Sample>(0.25f));
    EXPECT_EQ(m.working(2), static_cast<Sample>(samples[2]));
}

} // namespace
} // namespace tarvik
