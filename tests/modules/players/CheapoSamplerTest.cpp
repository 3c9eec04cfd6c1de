#include "modules/players/CheapoSampler.h"
#include "modules/players/PlayerFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace cheapo_sampler_test {

using test::ModuleBench;
using test::PooledWavFiles;

std::vector<float> ramp(size_t frames)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(i) / 1024.0f;
    return out;
}

struct SamplerRig {
    SamplerRig() : sampler(bench.load(new CheapoSampler())) {}
    void use(uint32_t pitchClass, const std::string& name) { test::chooseText(bench, static_cast<int>(pitchClass), name); }
    ModuleBench bench{44100, 64};
    CheapoSampler& sampler;
};

// Every octave of a pitch class plays that class's file on its output; a
// note-on again restarts it, a note-off of the class stops it, controllers
// 120 and 123 on any channel stop all.
TEST(CheapoSampler, PitchClassesShareAVoice)
{
    PooledWavFiles files;
    const std::string c = files.add("c.wav", {ramp(1000)});
    const std::string cs = files.add("cs.wav", {std::vector<float>(1000, 0.5f)});
    SamplerRig rig;
    rig.use(0, c);
    rig.use(1, cs);
    for (uint8_t note : {48, 60, 72}) {
        SCOPED_TRACE(int(note));
        rig.bench.clearOutputs();
        rig.bench.addMIDI(0, rig.bench.position(), 0x93, note, 127);
        rig.bench.runBlocks(2);
        const auto& o = rig.bench.output(0);
        // Restarted from frame 0 at the block start, velocity 127 gives 1.
        for (size_t i : {0, 1, 5, 127})
            EXPECT_NEAR(o[i], i / 1024.0, 1e-7) << i;
        for (size_t k = 1; k < CheapoSampler::kClasses; ++k)
            EXPECT_EQ(rig.bench.output(k)[5], 0) << k;
    }
    rig.bench.addMIDI(0, rig.bench.position(), 0x90, 49, 64);
    rig.bench.runBlocks(1);
    EXPECT_NEAR(rig.sampler.voiceAmplitude(1), 64.0f / 127.0f, 1e-7);
    EXPECT_NEAR(rig.bench.output(1).back(), 0.5 * 64.0 / 127.0, 1e-6);
    // Note-off of 61 stops the C# voice started by 49; C plays on.
    rig.bench.addMIDI(0, rig.bench.position(), 0x85, 61, 0);
    rig.bench.runBlocks(1);
    EXPECT_FALSE(rig.sampler.isVoicePlaying(1));
    EXPECT_TRUE(rig.sampler.isVoicePlaying(0));
    for (const uint8_t controller : {123, 120}) {
        rig.bench.addMIDI(0, rig.bench.position(), 0x90, 60, 100);
        rig.bench.addMIDI(0, rig.bench.position(), 0x90, 61, 100);
        rig.bench.addMIDI(0, rig.bench.position() + 8, 0xBF, controller, 0);
        rig.bench.clearOutputs();
        rig.bench.runBlocks(1);
        EXPECT_FALSE(rig.sampler.isVoicePlaying(0));
        EXPECT_FALSE(rig.sampler.isVoicePlaying(1));
        EXPECT_EQ(rig.bench.output(0)[10], 0);
        EXPECT_NE(rig.bench.output(0)[4], 0);
    }
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

// Event times round down to four samples; a file's rate steps against the
// patch's; a voice stops at the last group of four that stays inside the
// file.
TEST(CheapoSampler, TimingRateAndEnd)
{
    PooledWavFiles files;
    const std::string fast = test::poolAtRate(files, "fast.wav", 48000, {ramp(400)});
    const std::string shortFile = files.add("short.wav", {std::vector<float>(10, 0.5f)});
    SamplerRig rig;
    rig.use(2, fast);
    rig.use(3, shortFile);
    rig.bench.addMIDI(0, 2, 0x90, 62, 127);
    rig.bench.addMIDI(0, 2, 0x90, 63, 127);
    rig.bench.runBlocks(1);
    EXPECT_DOUBLE_EQ(rig.sampler.voiceIncrement(2), 48000.0 * (1.0 / 44100.0));
    const auto& d = rig.bench.output(2);
    const double e = 48000.0 / 44100.0;
    EXPECT_EQ(d[0], 0);
    double q = 0;
    for (int i = 0; i < 8; ++i, q += e) {
        const double expected = (static_cast<int>(q) + (q - static_cast<int>(q))) / 1024.0;
        EXPECT_NEAR(d[static_cast<size_t>(i)], expected, 1e-7) << i;
    }
    // 10 frames: groups end at 4 and 8; the next (to 12) would pass the end.
    const auto& s = rig.bench.output(3);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(s[i], i < 8 ? 0.5 : 0.0) << i;
    EXPECT_TRUE(rig.sampler.isVoicePlaying(3));
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

// A hand-over stops the class's voice; choices hold and release
// references; a note for a class without a file is ignored.
TEST(CheapoSampler, FileChoicesAndReferences)
{
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(1000, 0.5f)});
    const std::string aPath = files.folder / "a.wav";
    {
        SamplerRig rig;
        rig.bench.addMIDI(0, 0, 0x90, 64, 127);
        rig.bench.runBlocks(1);
        EXPECT_FALSE(rig.sampler.isVoicePlaying(4));
        rig.use(4, a);
        rig.use(5, a);
        EXPECT_EQ(files.pool->getRefCount(aPath), 2);
        rig.bench.addMIDI(0, rig.bench.position(), 0x90, 64, 127);
        rig.bench.runBlocks(1);
        EXPECT_TRUE(rig.sampler.isVoicePlaying(4));
        rig.use(4, "        None");
        rig.bench.runIdle();
        EXPECT_FALSE(rig.sampler.isVoicePlaying(4));
        EXPECT_EQ(files.pool->getRefCount(aPath), 1);
        EXPECT_EQ(rig.bench.module().getParameter(11)->getChoices(), (std::vector<std::string>{"        None", a}));
    }
    EXPECT_EQ(files.pool->getRefCount(aPath), 0);
}

} // namespace cheapo_sampler_test
} // namespace tarvik
