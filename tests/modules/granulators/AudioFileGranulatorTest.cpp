/*
 * Runs SEGranYouL8 on a test bench with small pooled WAV files and checks its parameters, its
 * sound and the file references it holds. GranulatorRig sets the module up so that a file of
 * constant samples comes out as that same constant, which lets outputs be compared exactly
 * whatever the grains draw. A choice made through use() reaches the sound when a block or the idle
 * pass takes it over, so the bench has to run before the outputs mean anything.
 */
#include "modules/granulators/AudioFileGranulator.h"
#include "modules/players/PlayerFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace audio_file_granulator_test {

using test::PooledWavFiles;

const std::string kNone = "        None";

struct GranulatorRig {
    GranulatorRig() : granulator(bench.load(new SEGranYouL8()))
    {
        // Every grain sounds at the file's speed.
        bench.setParameter(SEGranYouL8::ZeroPercent, 1);
        bench.setParameter(SEGranYouL8::MinPitch, 1);
        bench.setParameter(SEGranYouL8::MaxPitch, 1);
        // Short holds make the 2560 samples of a 40-block run pass through many grains and
        // crossfades, not just the first hold.
        bench.setParameter(SEGranYouL8::MaxStatic, 20);
        bench.setParameter(SEGranYouL8::Fade, 8);
    }
    void use(const std::string& name) { test::chooseText(bench, SEGranYouL8::AudioFile, name); }
    // The last block's outputs.
    bool outputsAre(Sample left, Sample right) const
    {
        // The bench appends each block to its outputs, so after 40 blocks of 64 this starts at
        // 2496. At least one block must have run, or the subtraction goes below zero.
        const size_t from = bench.output(0).size() - bench.blockSize();
        for (size_t i = from; i < bench.output(0).size(); ++i)
            if (bench.output(0)[i] != left || bench.output(1)[i] != right)
                return false;
        return true;
    }
    // Declared before the reference, because members are initialised in this order and the
    // constructor loads the module into the bench.
    test::ModuleBench bench{44100, 64};
    SEGranYouL8& granulator;
};

// The parameters as saved and shown.
TEST(AudioFileGranulator, Parameters)
{
    SEGranYouL8 fresh;
    const struct {
        int id;
        const char* name;
        double value, minimum, maximum, step;
        int decimals;
    } rows[] = {{1, "MediaPool Shortcut", 0, 0, 1, 0.01, 3},   {2, "Min Static Length", 0, 0, 4000, 0.01, 0},
                {3, "Max Static Length", 2000, 0, 4000, 0.01, 0}, {4, "Zero Percent", 0.5, 0, 1, 0.01, 3},
                {5, "Min Pitch", -2, -2, 2, 0.01, 3},             {6, "Max Pitch", 0, -2, 2, 0.01, 3},
                {7, "Change Pitch", 0.005, 0, 0.01, 0.0001, 3},   {8, "Stretch 1", 1, 0, 2, 0.01, 3},
                {9, "Stretch 2", 0.005, 0, 0.01, 0.0001, 3},      {10, "Fade", 4000, 0, 4000, 1, 0}};
    EXPECT_EQ(fresh.getParameter(0)->getName(), "Audio File");
    EXPECT_EQ(fresh.getParameter(0)->getStringValue(), kNone);
    std::string kind;
    EXPECT_TRUE(fresh.getParameter(0)->getProperty("isMediaPoolAudio", kind));
    EXPECT_EQ(kind, "1");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Parameter* p = fresh.getParameter(r.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), r.name);
        // Lies outside every row's range, so a getValue that wrote nothing would show up.
        double value = -99;
        p->getValue(value);
        EXPECT_DOUBLE_EQ(value, r.value);
        EXPECT_DOUBLE_EQ(p->getMin(), r.minimum);
        EXPECT_DOUBLE_EQ(p->getMax(), r.maximum);
        EXPECT_DOUBLE_EQ(p->getStep(), r.step);
        EXPECT_EQ(p->getDecimals(), r.decimals);
        EXPECT_EQ(p->isVisible(), r.id != 1);
        EXPECT_TRUE(p->isRemote());
    }
    EXPECT_EQ(fresh.getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(fresh.getNumInputs(SignalSample), 0u);
}

// The choices follow the pool; a stereo file plays left and right on the
// two outputs, a mono file on both, a four-channel file its first two;
// files of fewer than two frames and no file are silent.
TEST(AudioFileGranulator, ChoicesAndChannels)
{
    // Comes before the rig so that it is destroyed after it: the module still gives references
    // back to the pool in its destructor.
    PooledWavFiles files;
    GranulatorRig rig;
    EXPECT_EQ(rig.granulator.getParameter(0)->getChoices(), std::vector<std::string>{kNone});
    const std::string stereo = files.add("st.wav", {std::vector<float>(500, 0.5f), std::vector<float>(500, -0.25f)});
    const std::string mono = files.add("mono.wav", {std::vector<float>(500, 0.125f)});
    const std::vector<float> c(500, 0.75f);
    // The 0.75 of the last two channels would shift the outputs away from 0.5 and 0.25 if they
    // were mixed in.
    const std::string quad = files.add("quad.wav", {std::vector<float>(500, 0.5f), std::vector<float>(500, 0.25f), c, c});
    const std::string one = files.add("one.wav", {std::vector<float>(1, 0.5f)});
    EXPECT_EQ(rig.granulator.getParameter(0)->getChoices(), (std::vector<std::string>{kNone, stereo, mono, quad, one}));
    const struct {
        std::string name;
        Sample left, right;
    } cases[] = {{stereo, 0.5, -0.25}, {mono, 0.125, 0.125}, {quad, 0.5, 0.25}, {one, 0, 0}, {kNone, 0, 0},
                 {"not pooled", 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        rig.use(k.name);
        for (int block = 0; block < 40; ++block) {
            // One block at a time, so the first block after a choice is checked too: nothing of
            // the previous file may remain in it.
            rig.bench.runBlocks(1);
            ASSERT_TRUE(rig.outputsAre(k.left, k.right)) << block;
        }
    }
    files.pool->removeFile(files.folder / "mono.wav");
    EXPECT_EQ(rig.granulator.getParameter(0)->getChoices(), (std::vector<std::string>{kNone, stereo, quad, one}));
    EXPECT_EQ(rig.bench.processingAllocations(), 0u);
}

// A new choice is pending until the next block (or the idle pass); the old
// file's reference goes back only then, and every reference on
// destruction. "Fade" acts at the next block.
TEST(AudioFileGranulator, HandOverAndReferences)
{
    PooledWavFiles files;
    const std::string a = files.add("a.wav", {std::vector<float>(300, 0.5f)});
    const std::string b = files.add("b.wav", {std::vector<float>(300, 0.25f)});
    const std::string aPath = files.folder / "a.wav", bPath = files.folder / "b.wav";
    {
        GranulatorRig rig;
        rig.use(a);
        rig.bench.runBlocks(1);
        EXPECT_TRUE(rig.outputsAre(0.5, 0.5));
        rig.use(b);
        // Both files count 1 here: a is still playing while b waits to be taken over.
        EXPECT_EQ(files.pool->getRefCount(aPath), 1);
        EXPECT_EQ(files.pool->getRefCount(bPath), 1);
        rig.bench.runBlocks(1);
        EXPECT_TRUE(rig.outputsAre(0.25, 0.25));
        EXPECT_EQ(files.pool->getRefCount(aPath), 0);
        // Chosen twice before adoption: the first choice's reference goes back.
        rig.use(a);
        rig.use(a);
        EXPECT_EQ(files.pool->getRefCount(aPath), 1);
        rig.bench.runIdle();
        EXPECT_EQ(files.pool->getRefCount(bPath), 0);
        // Phase 2 is voice A's hold, where a restart begins; no block has run since the idle pass
        // to move it on.
        EXPECT_EQ(rig.granulator.engine().phase(), 2);  // restarted
        rig.bench.setParameter(SEGranYouL8::Fade, 0);
        EXPECT_EQ(rig.granulator.engine().windowLength(), 8);
        rig.bench.runBlocks(1);
        EXPECT_EQ(rig.granulator.engine().windowLength(), 1);
        // Leaves b pending while a is in use, so the destructor has to give back both kinds of
        // reference, as the counts after the scope check.
        rig.use(b);
        EXPECT_EQ(rig.bench.processingAllocations(), 0u);
    }
    EXPECT_EQ(files.pool->getRefCount(aPath), 0);
    EXPECT_EQ(files.pool->getRefCount(bPath), 0);
}

} // namespace audio_file_granulator_test
} // namespace tarvik
