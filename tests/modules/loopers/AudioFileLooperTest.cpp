#include "util/SyncInfo.h"
#include "modules/audio/common/PooledWavFiles.h"
#include "modules/loopers/AudioFileLooper.h"
#include "modules/loopers/LooperKernelReference.h"
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/players/PlayerFiles.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik::test {
namespace audio_file_looper_test {

using AFL = AudioFileLooper;

// A looper on a bench of 64-sample blocks (the gain ramp of the first block
// is i / 64 exactly; from the second block on it is 1).
struct AudioLooperRig {
    explicit AudioLooperRig(int32_t rate = 44100, int32_t block = 64) : bench(rate, block)
    {
        looper = &bench.load(new AFL());
    }
    void choose(const std::string& name) { chooseText(bench, AFL::AudioFile, name); }
    PooledWavFiles files;
    ModuleBench bench;
    AFL* looper;
};


// Every kernel read at fractional positions (steps of 0.3, from the loop
// start, where the 4- and 6-point kernels hold at 1 and 2) matches its
// formula, scaled by the first block's gain ramp from 0.
TEST(AudioFileLooper, EveryKernelMatchesItsFormula)
{
    const std::vector<float> frames = noiseFrames(48);
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        AudioLooperRig rig;
        rig.choose(rig.files.add("n.wav", {frames}));
        rig.bench.setParameter(AFL::Speed, 0.3);
        rig.bench.setParameter(AFL::Interpolation, mode);
        rig.bench.runBlocks(2);
        const auto& left = rig.bench.output(0);
        const auto& right = rig.bench.output(1);
        double p = 0.0;
        for (size_t i = 0; i < 128; ++i) {
            if (p > 47.0)
                p = 0.0;
            const double gain = i < 64 ? static_cast<double>(i) / 64.0 : 1.0;
            const double expected = kernelAt(frames, p, mode) * gain;
            ASSERT_NEAR(left[i], expected, 1e-6) << i << " at " << p;
            ASSERT_EQ(right[i], left[i]) << "a mono file feeds both outputs";
            p += 0.3;
        }
    }
}

// Speed -1 plays the file backwards sample-exact, wrapping from the first
// frame to the last; speed 2 skips every other frame; a stereo file keeps
// its channels apart.
TEST(AudioFileLooper, ReversedAndFastPlay)
{
    std::vector<float> ramp(50), down(50);
    for (size_t k = 0; k < 50; ++k) {
        ramp[k] = static_cast<float>(k + 1) / 64.0f;
        down[k] = -ramp[k];
    }
    struct Case {
        double speed;
        size_t (*frameAt)(size_t k);
    };
    const Case cases[] = {
        {-1.0, [](size_t k) { return (50 - k % 50) % 50; }},
        {2.0, [](size_t k) { return (2 * k) % 50; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        AudioLooperRig rig;
        rig.choose(rig.files.add("r.wav", {ramp, down}));
        rig.bench.setParameter(AFL::Speed, c.speed);
        rig.bench.setParameter(AFL::Interpolation, 0);
        rig.bench.runBlocks(4);
        for (size_t k = 64; k < 256; ++k) {
            ASSERT_EQ(rig.bench.output(0)[k], static_cast<Sample>(ramp[c.frameAt(k)])) << k;
            ASSERT_EQ(rig.bench.output(1)[k], static_cast<Sample>(down[c.frameAt(k)])) << k;
        }
    }
}

// Synced at 120 bpm and 44.1 kHz one pass over the file takes one bar of
// 88200 samples and restarts at each bar's offset in its block; while the
// source stops the outputs are silent and the next start is at the head.
TEST(AudioFileLooper, SyncedPassLastsOneBar)
{
    AudioLooperRig rig(44100, 512);
    std::vector<float> spike(1000, 0.0f);
    spike[0] = 1.0f;
    spike[998] = 0.5f;
    rig.choose(rig.files.add("s.wav", {spike}));
    rig.bench.setParameter(AFL::Interpolation, 0);
    rig.bench.setParameter(AFL::Speed, -2.0); // not used while synced
    FollowedTransport transport(*rig.looper);
    SyncInfo& info = transport.getSourceSyncInfo();
    std::vector<size_t> barOffsets; // where the record places each bar start
    for (uint64_t k = 0; k < 520; ++k) {
        info.ppqPos = static_cast<double>(k * 512) / 22050.0;
        info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
        info.playing = 1;
        info.prepare(512, 44100, "transport");
        if (k > 0 && info.samplesToNextBar < 512)
            barOffsets.push_back(k * 512 + static_cast<size_t>(info.samplesToNextBar));
        transport.connectListeners();
        rig.bench.runBlocks(1);
    }
    ASSERT_EQ(barOffsets.size(), 3u);
    std::vector<size_t> heads;
    const auto& out = rig.bench.output(0);
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == 1 && (i == 0 || out[i - 1] != 1))
            heads.push_back(i);
    // Each pass starts at a bar's offset (the record's, within one sample
    // of 88200 x j) and the head (frame 0) sounds for its first 89 samples:
    // 88200 samples cover the 999 frame steps.
    EXPECT_EQ(heads, (std::vector<size_t>{barOffsets[0], barOffsets[1], barOffsets[2]}));
    for (size_t j = 0; j < 3; ++j) {
        const size_t h = barOffsets[j];
        EXPECT_NEAR(static_cast<double>(h), 88200.0 * (j + 1), 1.0);
        EXPECT_NE(out[h + 88], 0);
        EXPECT_EQ(out[h + 89], 0);
    }
    EXPECT_NEAR(static_cast<double>(barOffsets[1] - barOffsets[0]), 88200.0, 1.0);
    // Frame 998 sounds just before each restart: one pass is one bar.
    EXPECT_EQ(out[barOffsets[1] - 1], Sample(0.5));
    rig.bench.clearOutputs();
    info.playing = 0;
    info.prepare(512, 44100, "transport");
    transport.connectListeners();
    rig.bench.runBlocks(1);
    EXPECT_EQ(rig.looper->position(), 0.0);
    for (const Sample s : rig.bench.output(0))
        ASSERT_EQ(s, 0);
}

// File changes keep the relative place in the loop; the none entry and a
// file without frames silence the outputs; nothing is read outside a file.
TEST(AudioFileLooper, FileChangesKeepThePhase)
{
    LogCapture quiet;
    AudioLooperRig rig;
    const std::string a = rig.files.add("a.wav", {std::vector<float>(101, 0.5f)});
    const std::string b = rig.files.add("b.wav", {std::vector<float>(201, 0.25f)});
    rig.choose(a);
    rig.bench.runBlocks(1); // position 64 of 100
    EXPECT_DOUBLE_EQ(rig.looper->phase(), 0.64);
    rig.choose(b);
    rig.bench.runBlocks(1);
    EXPECT_DOUBLE_EQ(rig.looper->position(), 128.0 + 64.0);
    EXPECT_EQ(rig.bench.output(0)[100], Sample(0.25));
    rig.choose("        None");
    rig.bench.clearOutputs();
    rig.bench.runBlocks(1);
    EXPECT_EQ(rig.looper->currentFile(), nullptr);
    EXPECT_EQ(rig.looper->position(), 0.0);
    for (const Sample s : rig.bench.output(0))
        ASSERT_EQ(s, 0);
    EXPECT_EQ(rig.files.pool->getRefCount(rig.files.folder / "a.wav"), 0);
    EXPECT_EQ(rig.files.pool->getRefCount(rig.files.folder / "b.wav"), 0);
}

// A change of direction never reads outside the loop, and no block
// allocates, files taken over included.
TEST(AudioFileLooper, DirectionChangesStayInsideAndBlocksAllocateNothing)
{
    AudioLooperRig rig(44100, 64);
    const std::string a = rig.files.add("a.wav", {std::vector<float>(30, 0.5f)});
    const std::string b = rig.files.add("b.wav", {std::vector<float>(7, 0.5f)});
    rig.bench.setParameter(AFL::Interpolation, 0); // a read past the file would give 0
    rig.choose(a);
    rig.bench.runBlocks(1);
    rig.choose(b);
    for (const double speed : {2.0, -2.0, 1.3, -0.7, 2.0}) {
        rig.bench.setParameter(AFL::Speed, speed);
        rig.bench.runBlocks(3);
        EXPECT_GE(rig.looper->position(), -2.0);
        EXPECT_LE(rig.looper->position(), 8.0);
    }
    for (size_t i = 64; i < rig.bench.output(0).size(); ++i)
        ASSERT_EQ(rig.bench.output(0)[i], Sample(0.5)) << i;
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

} // namespace audio_file_looper_test
} // namespace tarvik::test
