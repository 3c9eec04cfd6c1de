/*
 * Checks the bench that other module tests rely on by loading a small probe module and comparing
 * what comes out with values worked out by hand. The probe makes the bench visible from inside:
 * one output carries the input plus an offset, the other the stamp the module saw, and counters
 * record callbacks. Signals and events are set before the run that consumes them, and captured
 * output accumulates across runs until it is cleared. The last test builds the same probe through
 * the generators, without a bench.
 */
#include "support/ModuleBench.h"

#include "model/registry/Generator0.h"
#include "model/registry/Generator2.h"
#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik::test {
namespace {

// Output 0 = input 0 + offset, output 1 = the block's stamp; MIDI passes
// through; counts idle passes and parameter changes.
class Probe : public Nodlet, public NonGuiIdleListener {
public:
    Probe(int32_t inputs = 1, bool midi = true)
    {
        declare("com.tarvik.test.Probe", getInstanceName());
        setChannels(SignalSample, static_cast<uint32_t>(inputs), 2);
        if (midi)
            setChannels(SignalMIDI, 1, 1);
        addParameter(new Parameter(this, 0, "Offset", 0.0, -10.0, 10.0, 0.1, 1, true, "", 2, 0));
    }
    void initialize() override { getContext()->addNonGuiIdleListener(this); }
    ~Probe() override
    {
        // A probe that was never loaded, as in the generator test, has not registered itself, so
        // there may be no context to leave.
        if (getContext())
            getContext()->removeNonGuiIdleListener(this);
    }
    void parameterChanged(int32_t id, Parameter* p) override
    {
        Nodlet::parameterChanged(id, p);
        ++changes;
        // Processing reads this plain copy, so a new parameter value reaches the output only
        // through this callback.
        getParameter(0)->getValue(offset);
    }
    void process() override
    {
        for (uint32_t t = 0; t < dsp().bufferSize; ++t) {
            samplePorts().out(0)[t] = samplePorts().in(0)[t] + offset;
            samplePorts().out(1)[t] = static_cast<Sample>(getCurrentStamp());
        }
        // A probe built with midi false has no MIDI port 0 to index.
        if (!midiPorts().inputs().empty())
            midiPorts().out(0) = midiPorts().in(0);
    }
    void processSample() override
    {
        samplePorts().extra().outStep[0] = samplePorts().extra().inStep[0] + offset;
        samplePorts().extra().outStep[1] = static_cast<Sample>(getCurrentStamp());
        if (!midiPorts().inputs().empty())
            midiPorts().out(0) = midiPorts().in(0);
    }
    void onNonGuiIdle() override { ++idlePasses; }

    double offset = 0.0;
    int changes = 0;
    int idlePasses = 0;
};

TEST(ModuleBench, BlocksAndStepsReadTheSameSignalAtTheSamePositions)
{
    std::vector<Sample> ramp(40);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = Sample(i);

    ModuleBench blocks(44100, 8);
    blocks.load(new Probe);
    blocks.setInput(0, ramp);
    blocks.runBlocks(6);

    ModuleBench steps(44100, 8);
    steps.load(new Probe);
    steps.setInput(0, ramp);
    // 20 is no multiple of the block size 8, so the second run must resume in the middle of a
    // block; 20 + 28 gives the same 48 samples as 6 blocks.
    steps.runSamples(20);
    steps.runSamples(28);

    ASSERT_EQ(blocks.output(0).size(), 48u);
    EXPECT_EQ(blocks.output(0), steps.output(0));
    EXPECT_EQ(blocks.output(0)[39], 39);
    EXPECT_EQ(blocks.output(0)[40], 0);  // zeros past the signal's end
    // Stamps: per block in block runs, per step in step runs.
    EXPECT_EQ(blocks.output(1)[8], 8);
    // Sample 9 lies in the block that starts at 8, so a block run stamps it 8 and a step run 9.
    EXPECT_EQ(blocks.output(1)[9], 8);
    EXPECT_EQ(steps.output(1)[9], 9);
}

TEST(ModuleBench, InitAppliesEveryParameterAndSetParameterAnnounces)
{
    ModuleBench bench(48000, 16);
    Probe& probe = bench.load(new Probe);
    EXPECT_EQ(probe.changes, 1);
    bench.setInputConstant(0, 1);
    bench.setParameter(0, 2.5);
    EXPECT_EQ(probe.changes, 2);
    EXPECT_DOUBLE_EQ(bench.parameter(0), 2.5);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[15], Sample(3.5));
}

TEST(ModuleBench, MIDIArrivesInItsBlockWithItsOffsetAndIsCaptured)
{
    ModuleBench bench(44100, 16);
    bench.load(new Probe);
    // Added out of time order on purpose: the event at 5 must still come out first. Position 35
    // falls in the third block (2 * 16 + 3), yet the captured offset counts from the start of the
    // run.
    bench.addMIDI(0, 35, 0xC3, 7);
    bench.addMIDI(0, 5, 0x90, 60, 100);
    bench.runBlocks(3);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].status, 0x90);
    EXPECT_EQ(out[0].offset, 5);
    EXPECT_EQ(out[1].data1, 7);
    EXPECT_EQ(out[1].offset, 35);
}

TEST(ModuleBench, SkippedBlocksIdlePassesAndNewSettings)
{
    ModuleBench bench(44100, 32);
    Probe& probe = bench.load(new Probe);
    bench.skipBlocks(3);
    bench.runBlocks(1);
    // Three skipped blocks of 32 move the position to 96 but capture nothing, so index 0 already
    // holds stamp 96.
    EXPECT_EQ(bench.output(1)[0], 96);
    EXPECT_EQ(bench.position(), 128u);

    bench.runIdle();
    bench.runIdle();
    EXPECT_EQ(probe.idlePasses, 2);

    bench.changeSettings(96000, 64);
    EXPECT_EQ(bench.blockSize(), 64u);
    EXPECT_EQ(probe.getDSPInfo(), &bench.dsp());
    bench.setInputConstant(0, 4);
    // Drops the 32 samples captured earlier, so that the size below counts the new block alone.
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).size(), 64u);
    EXPECT_EQ(bench.output(0)[63], 4);
}

TEST(Generators, CreateModulesFromTheirStoredArguments)
{
    Generator0<Probe> plain;
    Generator2<Probe, int32_t, bool> sized(3, false);
    std::unique_ptr<Nodlet> a(plain.create());
    std::unique_ptr<Nodlet> b(sized.create());
    EXPECT_EQ(a->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(a->getNumInputs(SignalMIDI), 1u);
    EXPECT_EQ(b->getNumInputs(SignalSample), 3u);
    EXPECT_EQ(b->getNumInputs(SignalMIDI), 0u);
    // Not initialised: no buffers yet.
    EXPECT_TRUE(b->getConnectors(Nodlet::Inputs).empty());
}

} // namespace
} // namespace tarvik::test
