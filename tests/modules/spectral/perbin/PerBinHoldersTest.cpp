/*
 * Runs the frame buffer, inverter, sustain and breeder modules block by block on a test bench and
 * compares their output frames with expected values. A typical test sets parameters, fills the
 * bench's input frames, runs one or more blocks and reads the outputs back. The arguments of a
 * fill callback are frequency or magnitude, connector, frame and bin. Several of these modules
 * carry state from one block to the next, so the order of set, fill and run is part of what is
 * tested, and moving one of these calls changes the expected numbers.
 */
#include "modules/spectral/perbin/PerBinBench.h"

#include "modules/common/RealtimeRandom.h"
#include "modules/spectral/perbin/SpectralBreeders.h"
#include "modules/spectral/perbin/SpectralFrameBuffer.h"
#include "modules/spectral/perbin/SpectralInverter.h"
#include "modules/spectral/perbin/SpectralSustain.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tarvik::test {
namespace perbin_holders_test {

// 44.1 kHz, FFT 1024 (N = 512), block 1024, overlap 4: F = 4.
using BufferBench = PerBinBench<MagnitudeBuffer>;

// Compares bytes because == would call a NaN unequal to itself and -0 equal to +0. The length
// comes from b, so a must point to at least that many floats.
bool sameBits(const float* a, const std::vector<float>& b)
{
    return std::memcmp(a, b.data(), b.size() * sizeof(float)) == 0;
}

// Bin 0 of frame i holds exactly base + i, so for a known frame one output value tells which block
// it came from: base 2 read at frame 1 gives 3.
void fillBlock(BufferBench& bench, float base)
{
    bench.fill([base](bool, size_t, size_t i, size_t j) { return base + static_cast<float>(i) + 1e-3f * j; });
}

TEST(PerBinFrameBuffer, CapacityAndLengthFollowRateAndSize)
{
    BufferBench bench(1024, 1024, 4);
    ASSERT_EQ(bench.frames(), 4u);
    EXPECT_EQ(bench.module.capacity(), 430);
    EXPECT_EQ(bench.module.length(), 430);
    // The lengths fit seconds times 44100 / 512, cut to a whole number: 5 s gives 430.66 and so
    // 430, 2.5 s gives 215.3 and so 215, and 0.01 s gives 0.86 and so 0.
    const struct {
        double size;
        int32_t length;
    } table[] = {{2.5, 215}, {0.01, 0}, {5.0, 430}};
    for (const auto& row : table) {
        bench.set(SpectralFrameBuffer::ParamSize, row.size);
        EXPECT_EQ(bench.module.length(), row.length) << row.size;
    }
}

// A held block replays bit for bit, NaN payloads included, followed by the
// store's zeros; every mode change restarts at slot 0.
TEST(PerBinFrameBuffer, CapturedBlocksReplayBitForBit)
{
    BufferBench bench(1024, 1024, 4);
    std::vector<std::vector<std::vector<float>>> captured;
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Capture);
    for (int b = 0; b < 3; ++b) {
        bench.fillRandom(20 + b, -1e30f, 1e30f);
        // Written after the random fill, which would overwrite it. The NaN is in frame 1, so the
        // replay check further down covers it, while the pass-through check below looks at frame
        // 2.
        bench.magIn[0][1][7] = std::numeric_limits<float>::quiet_NaN();
        bench.run();
        EXPECT_TRUE(sameBits(bench.magOut(2), bench.magIn[0][2]));  // passed through
        captured.push_back(bench.magIn[0]);
    }
    // Two bypassed blocks with other contents separate capture from playback. They must not reach
    // the store, and playback must begin with the first captured block instead of going on from
    // where capture stopped.
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Bypass);
    fillBlock(bench, 9.0f);
    bench.run(2);
    EXPECT_TRUE(sameBits(bench.magOut(3), bench.magIn[0][3]));
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Playback);
    // One slot holds a whole block of four frames. The fourth round reads a slot that was never
    // captured: playback runs on through the buffer's length and does not loop after the three
    // recorded blocks.
    for (int b = 0; b < 4; ++b) {
        bench.run();
        for (size_t i = 0; i < bench.frames(); ++i) {
            if (b < 3)
                EXPECT_TRUE(sameBits(bench.magOut(i), captured[b][i])) << "block " << b << " frame " << i;
            else
                EXPECT_EQ(bench.magOut(i)[5], 0.0f);
        }
    }
    EXPECT_EQ(bench.allocations, 0u);
}

// A "Buffer Size" past five seconds (a value set beyond the range, as from
// an edited patch) would give L > C: the length is held at C and capture
// wraps at the store's end.
TEST(PerBinFrameBuffer, SizeBeyondTheStoreWrapsWithinIt)
{
    BufferBench bench(1024, 1024, 4);
    // Six seconds would be 6 * 44100 / 512 = 516 slots, more than the 430 the store has. The value
    // is set on the parameter directly, so the module has to be told of it by the call that
    // follows.
    bench.module.getParameter(SpectralFrameBuffer::ParamSize)->setValue(6.0);
    bench.module.parameterChanged(SpectralFrameBuffer::ParamSize, nullptr);
    EXPECT_EQ(bench.module.length(), 430);
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Capture);
    // With 430 slots, blocks 0 to 429 fill slots 0 to 429, block 430 overwrites slot 0 and block
    // 431 slot 1. Playback therefore starts with 430 and 431 and then meets block 2, which is
    // still in slot 2.
    for (int b = 0; b < 432; ++b) {
        fillBlock(bench, static_cast<float>(b));
        bench.run();
        ASSERT_LT(bench.module.position(), 431);
    }
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Playback);
    bench.run();
    EXPECT_EQ(bench.magOut(0)[0], 430.0f);
    bench.run();
    EXPECT_EQ(bench.magOut(0)[0], 431.0f);
    bench.run();
    EXPECT_EQ(bench.magOut(0)[0], 2.0f);
}

TEST(PerBinFrameBuffer, ZeroLengthReusesSlotZeroAndNewSettingsEraseTheStore)
{
    BufferBench bench(1024, 1024, 4);
    // At length 0 the three captured blocks land in slot 0 one after the other, and the last one
    // wins.
    bench.set(SpectralFrameBuffer::ParamSize, 0.0);
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Capture);
    for (int b = 0; b < 3; ++b) {
        fillBlock(bench, static_cast<float>(b));
        bench.run();
    }
    bench.set(SpectralFrameBuffer::ParamMode, SpectralFrameBuffer::Playback);
    // Two blocks are played so that the second shows the position staying at slot 0; a step to
    // slot 1 would read zeros.
    bench.run(2);
    EXPECT_EQ(bench.magOut(1)[0], 3.0f);  // block 2, frame 1
    // Going to other settings and back rebuilds the module twice. The second reset also has to
    // come before this local object goes out of scope, so that the module does not keep a pointer
    // to it.
    DSPInfo other(44100, 512, 512, 4, 0, 0);
    bench.module.resetDSPInfo(&other);
    bench.module.resetDSPInfo(bench.dsp.get());
    // The rebuild drops the input connections, so they are made again, here with frame 0's data
    // behind each frame. The mode is still Playback, so the expected 0 comes from the erased
    // store, where frame 1 held 3 before.
    bench.module.magnitudePorts().in(0).assign(bench.frames(), bench.magIn[0][0].data());
    bench.run();
    EXPECT_EQ(bench.magOut(1)[0], 0.0f);
}

TEST(PerBinInverter, InvertsTheLoudnessOrder)
{
    PerBinBench<SpectralInverter> bench;
    ASSERT_EQ(bench.bins(), 256u);
    const float pattern[] = {0.1f, 0.9f, 0.5f, 0.3f};
    // The pattern starts at bin i in frame i, so a result taken from the wrong frame shows up as
    // shifted. The remaining bins are zero and must stay out of the ranking, or the loudest bin
    // would receive 0 instead of 0.1.
    bench.fill([&](bool freq, size_t, size_t i, size_t j) {
        if (freq)
            return 100.0f * static_cast<float>(j);
        return j >= i && j < i + 4 ? pattern[j - i] : 0.0f;
    });
    // K counts the bins rewritten, starting with the loudest. K = 1 gives the 0.9 bin the quietest
    // value, 0.1; K = 2 also gives the 0.5 bin the second quietest, 0.3. A K beyond the four
    // sounding bins inverts just those four.
    const struct {
        double ratio;  // times N = 256: K
        float out[4];
    } table[] = {
        {0.0, {0.1f, 0.9f, 0.5f, 0.3f}},
        {1.0, {0.9f, 0.1f, 0.3f, 0.5f}},
        {1.0 / 256, {0.1f, 0.1f, 0.5f, 0.3f}},
        {2.0 / 256, {0.1f, 0.1f, 0.3f, 0.3f}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.ratio);
        bench.set(SpectralInverter::ParamRatio, row.ratio);
        bench.run();
        for (size_t i = 0; i < bench.frames(); ++i)
            for (size_t k = 0; k < 4; ++k) {
                EXPECT_EQ(bench.magOut(i)[i + k], row.out[k]) << "frame " << i;
                // The magnitudes trade places, but each bin keeps its own frequency.
                EXPECT_EQ(bench.freqOut(i)[i + k], bench.freqIn[0][i][i + k]);
            }
    }
    EXPECT_EQ(bench.allocations, 0u);
}

// Once 1.0 was met, bins at or below 0.001 stay out; a non-finite magnitude
// takes part but never becomes the loudest, so it cannot shut the module.
TEST(PerBinInverter, ThresholdFollowsTheLoudestFiniteMagnitude)
{
    PerBinBench<SpectralInverter> bench;
    bench.set(SpectralInverter::ParamRatio, 1.0);
    bench.fill([](bool, size_t, size_t, size_t j) { return j == 0 ? 1.0f : 0.0f; });
    bench.magIn[0][2][9] = std::numeric_limits<float>::infinity();
    bench.run();
    EXPECT_EQ(bench.module.loudest(), 1.0);
    // If 0.0005 took part, it would swap with 0.6 and leave 0.2 in the middle. Staying out, it
    // keeps its bin, and the other two swap.
    bench.fill([](bool, size_t, size_t, size_t j) {
        const float m[] = {0.0005f, 0.2f, 0.6f};
        return j < 3 ? m[j] : 0.0f;
    });
    bench.run();
    EXPECT_EQ(bench.magOut(1)[0], 0.0005f);
    EXPECT_EQ(bench.magOut(1)[1], 0.6f);
    EXPECT_EQ(bench.magOut(1)[2], 0.2f);
}

struct SustainBench : PerBinBench<SpectralSustain> {
    // The default index SIZE_MAX lies past the end of the block, so no odd sample is written
    // unless the caller names one.
    void gate(double v, size_t odd = SIZE_MAX, double oddValue = 0.0)
    {
        std::fill(sampleIn[0].begin(), sampleIn[0].end(), v);
        if (odd < sampleIn[0].size())
            sampleIn[0][odd] = oddValue;
    }
    void input(float m, float f)
    {
        fill([&](bool freq, size_t, size_t, size_t) { return freq ? f : m; });
    }
};

TEST(PerBinSustain, HoldsAndDecaysPeaksWhileTheGateIsOn)
{
    SustainBench s;
    s.gate(1.0);
    s.input(0.8f, 440.0f);
    s.run();
    s.input(0.0f, 0.0f);
    // The decay applies once per block and not once per frame: after two silent blocks each of the
    // frames holds 0.8 * 0.965 * 0.965, about 0.745.
    s.run(2);
    for (size_t i = 0; i < s.frames(); ++i) {
        EXPECT_FLOAT_EQ(s.magOut(i)[10], 0.8f * 0.965f * 0.965f);
        EXPECT_EQ(s.freqOut(i)[10], 440.0f);
    }
    // A louder input takes over at once, with the doubled frequency.
    s.set(SpectralSustain::ParamFrequency, 2.0);
    s.input(0.9f, 500.0f);
    s.run();
    EXPECT_EQ(s.magOut(3)[0], 0.9f);
    EXPECT_EQ(s.freqOut(3)[0], 1000.0f);
    // One sample off: the block passes unchanged.
    s.gate(1.0, 100, 0.5);
    s.input(0.1f, 300.0f);
    s.run();
    EXPECT_EQ(s.magOut(2)[0], 0.1f);
    EXPECT_EQ(s.freqOut(2)[0], 300.0f);
    // Gated again: 0.1 is not louder than itself, so it decays, with the
    // frequency of the last gated peak.
    s.gate(1.0);
    // The ungated block left its 0.1 as the magnitude to beat but did not touch the held
    // frequency, which is why 1000 Hz returns here instead of 300 or 600.
    s.run();
    EXPECT_FLOAT_EQ(s.magOut(2)[0], 0.1f * 0.965f);
    EXPECT_EQ(s.freqOut(2)[0], 1000.0f);
    // A reset restarts from the current input.
    s.sampleIn[1][7] = 1.0;
    s.input(0.05f, 200.0f);
    s.run();
    EXPECT_EQ(s.magOut(1)[0], 0.05f);
    EXPECT_EQ(s.freqOut(1)[0], 400.0f);
    EXPECT_EQ(s.allocations, 0u);
}

TEST(PerBinBreeder, MixesByRatioOrByRandomWeights)
{
    PerBinBench<MagnitudeBreeder> mag;
    PerBinBench<FrequencyBreeder> freq;
    mag.fillRandom(8);
    freq.fillRandom(9, 0, 20000);
    // Ratio 1 yields input 0 and ratio 0 yields input 1. The ratio is narrowed to float before the
    // formula so that the comparison can be exact.
    for (double r : {1.0, 0.0, 0.25}) {
        mag.set(SpectralBreeder::ParamRatio, r);
        mag.run();
        const float rf = static_cast<float>(r);
        for (size_t i = 0; i < mag.frames(); ++i)
            for (size_t j = 0; j < mag.bins(); ++j)
                ASSERT_EQ(mag.magOut(i)[j], (1.0f - rf) * mag.magIn[1][i][j] + rf * mag.magIn[0][i][j]);
    }
    // The weights are the draws divided by 2147483647: 0, 1, just under 0.5 and about 0.25, used
    // in turn. One draw is taken per bin, frame after frame, which the index k below follows.
    ScriptedRandom draws({0, 2147483647, 1073741823, 536870912});
    freq.set(SpectralBreeder::ParamCrazy, 1);
    freq.run();
    EXPECT_EQ(draws.drawn(), size_t{freq.frames()} * freq.bins());
    for (size_t i = 0; i < freq.frames(); ++i)
        for (size_t j = 0; j < freq.bins(); ++j) {
            const size_t k = i * freq.bins() + j;
            const float u = k % 4 == 0 ? 0.0f : k % 4 == 1 ? 1.0f : k % 4 == 2 ? 0.5f : 0.25f;
            EXPECT_NEAR(freq.freqOut(i)[j], (1 - u) * freq.freqIn[1][i][j] + u * freq.freqIn[0][i][j], 1e-2);
        }
    // Equal parents breed themselves whatever the weights.
    mag.set(SpectralBreeder::ParamCrazy, 1);
    mag.magIn[1] = mag.magIn[0];
    // Copying the vectors may give the frames new storage, so the connector's pointers are set
    // again before the module reads them.
    for (size_t i = 0; i < mag.frames(); ++i)
        mag.module.magnitudePorts().in(1)[i] = mag.magIn[1][i].data();
    mag.run();
    for (size_t j = 0; j < mag.bins(); ++j)
        EXPECT_NEAR(mag.magOut(3)[j], mag.magIn[0][3][j], 1e-6);
    EXPECT_EQ(mag.allocations + freq.allocations, 0u);
}

TEST(PerBinBreeder, FrequencyInversionMirrorsAboutTheHighestFrequency)
{
    PerBinBench<FrequencyInversion> bench;
    EXPECT_EQ(bench.module.getGUIType(), Nodlet::GUINone);
    EXPECT_FALSE(bench.module.hasFlags(Nodlet::FlagRandomize));
    EXPECT_FALSE(bench.module.hasFlags(Nodlet::FlagPresets));
    const size_t n = bench.bins();
    bench.fill([n](bool, size_t, size_t i, size_t j) {
        if (i == 0)
            return j < 4 ? 100.0f * j : 0.0f;             // 0, 100, 200, 300 Hz
        if (i == 1)
            return -1.0f - static_cast<float>(j);          // negative only
        return i == 2 ? 0.0f : static_cast<float>(n - j);  // all zero; falling
    });
    // Each frame is mirrored about its own maximum, which is never taken below 0. In frame 1, bin
    // 5 holds -6 and gives 0 + 6 = 6; mirroring about the frame's true maximum of -1 would give 5.
    bench.run();
    EXPECT_EQ(std::vector<float>(bench.freqOut(0), bench.freqOut(0) + 4), (std::vector<float>{300, 200, 100, 0}));
    EXPECT_EQ(bench.freqOut(1)[5], 6.0f);
    EXPECT_EQ(bench.freqOut(2)[9], 0.0f);
    EXPECT_EQ(bench.freqOut(3)[0], 0.0f);
    EXPECT_EQ(bench.freqOut(3)[n - 1], static_cast<float>(n - 1));
}

} // namespace perbin_holders_test
} // namespace tarvik::test
