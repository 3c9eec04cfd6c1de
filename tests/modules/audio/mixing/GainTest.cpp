/*
 * Checks the Gain module, from its parameter table up to chains of thousands of Gains. The ramp
 * cases load a Gain into a ModuleBench, change the amplitude between runs of blocks and read the
 * collected output, so each expected sample follows from the block size and the ramp length. The
 * later cases build a DSPInfo and a context by hand, because they move the lanes' pointers or walk
 * a BlockSchedule themselves. Where samples are compared for equality, the reference rounds to
 * Sample at the same points as the module, since another order of operations could differ in the
 * last bits.
 */
#include "modules/audio/mixing/Gain.h"

#include "engine/walk/BlockSchedule.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"
#include "model/registry/Generator0.h"
#include "model/registry/Generator1.h"
#include "model/parameters/Parameter.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(Gain, ParameterTableAndIdentity)
{
    // The default constructor gives the limited form and an argument of true the unlimited one;
    // the cases below pick the form with the same flag.
    std::unique_ptr<Nodlet> limited(Generator0<Gain>().create());
    std::unique_ptr<Nodlet> unlimited(Generator1<Gain, bool>(true).create());
    EXPECT_EQ(limited->getTypeId(), "com.tarvik.Gain");
    EXPECT_EQ(limited->getInstanceName(), "Gain");
    EXPECT_EQ(unlimited->getTypeId(), "com.tarvik.GainUnlimited");
    EXPECT_EQ(unlimited->getInstanceName(), "Gain Unltd");

    // The limits are decibel values turned into factors by 10^(dB/20): 3.1622 is +10 dB, 5.6234 is
    // +15 dB and 100000 is +100 dB. Only the unlimited form has a user maximum below its hard
    // maximum.
    const struct {
        Nodlet* module;
        double max;
        double userMax;
        int curve;
    } cases[] = {{limited.get(), 3.1622776601683795, 3.1622776601683795, 4},
                 {unlimited.get(), 100000.0, 5.623413251903491, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.module->getNumInputs(SignalSample), 2u);
        EXPECT_EQ(c.module->getNumOutputs(SignalSample), 2u);
        EXPECT_TRUE(c.module->hasFlags(Nodlet::FlagStepByStep));
        Parameter* p = c.module->getParameter(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), "Amplitude");
        // The default of 1 is 0 dB, so an untouched Gain passes its input through once the fade-in
        // is over.
        double v = 0;
        p->getValue(v);
        EXPECT_EQ(v, 1.0);
        EXPECT_EQ(p->getMin(), 0.0);
        EXPECT_EQ(p->getMax(), c.max);
        EXPECT_EQ(p->getUserMax(), c.userMax);
        EXPECT_EQ(p->getDefaultUserMax(), c.userMax);
        EXPECT_EQ(p->getStep(), 0.01);
        EXPECT_EQ(p->getUnit(), "dB");
        EXPECT_EQ(p->getDecimals(), 3);
        EXPECT_EQ(p->getCurve(), c.curve);
        EXPECT_TRUE(p->isVisible());
    }
}

TEST(Gain, NewModuleFadesInOverTheRampLength)
{
    // The ramp keeps its duration across rates: 256 samples at 44100 Hz, scaled and rounded up.
    // 256 * 48000 / 44100 is 278.6, giving 279, and at 96000 Hz 557.3 gives 558.
    const struct {
        int32_t rate;
        uint32_t ramp;
    } cases[] = {{44100, 256}, {48000, 279}, {96000, 558}};
    for (const auto& c : cases) {
        ModuleBench bench(c.rate, 64);
        Gain& gain = bench.load(new Gain(false));
        EXPECT_EQ(gain.rampLength(), c.ramp);
        bench.setInputConstant(0, 1);
        bench.setInputConstant(1, -2);
        // Ten blocks are 640 samples, enough to hold the longest ramp, 558, and some steady
        // samples after it.
        bench.runBlocks(10);
        const auto& left = bench.output(0);
        const auto& right = bench.output(1);
        EXPECT_EQ(left[0], 0) << c.rate;
        // Sample n of the ramp has the gain n / ramp, so the first is exactly 0, the last is one
        // step short of 1, and the target is reached at index ramp. At 44100 Hz index 255 has
        // 255/256.
        EXPECT_NEAR(left[c.ramp - 1], (c.ramp - 1.0) / c.ramp, 1e-6) << c.rate;
        EXPECT_EQ(left[c.ramp], 1) << c.rate;
        EXPECT_EQ(left.back(), 1);
        // The pair keeps its balance during the ramp.
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_EQ(right[i], -2 * left[i]) << i;
    }
}

TEST(Gain, ChangeFadesLinearlyAcrossBlocksAndRestartsFromTheGainReached)
{
    ModuleBench bench(44100, 64);
    bench.load(new Gain(false));
    bench.setInputConstant(0, 1);
    // Five blocks are 320 samples, so the 256-sample fade-in is over before the change. Clearing
    // the outputs afterwards makes index 0 the first sample of the new ramp.
    bench.runBlocks(5);
    bench.clearOutputs();

    bench.setParameter(0, 0.0);
    bench.runBlocks(2);
    // 64 of 256 samples down from 1 leave 1 - 64/256 = 0.75.
    EXPECT_NEAR(bench.output(0)[64], 0.75, 1e-9);
    bench.setParameter(0, 2.0);  // half way down: a full ramp from 0.5 to 2
    bench.runBlocks(5);
    const auto& y = bench.output(0);
    EXPECT_NEAR(y[127], 1.0 - 127.0 / 256.0, 1e-9);
    EXPECT_NEAR(y[128], 0.5, 1e-9);
    // The second ramp starts at index 128 and climbs 1.5 over 256 samples, so halfway it stands at
    // 0.5 + 1.5 * 128/256 = 1.25. It ends at index 384, inside the 448 samples run.
    EXPECT_NEAR(y[128 + 128], 1.25, 1e-9);
    EXPECT_EQ(y[128 + 256], 2.0);
}

TEST(Gain, NewSettingsEndARunningRampAtItsTarget)
{
    ModuleBench bench(44100, 64);
    bench.load(new Gain(false));
    bench.setInputConstant(0, 1);
    // One block covers 64 of the 256 ramp samples, so the gain is still near a quarter when the
    // settings change. A first sample of 1 afterwards shows that the ramp was finished, not
    // carried on or restarted.
    bench.runBlocks(1);
    bench.changeSettings(96000, 64);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 1);
    EXPECT_EQ(static_cast<Gain&>(bench.module()).rampLength(), 558u);
}

// The blocks' samples, the fade-in's first blocks, a ramp's and the steady
// ones, in either form, are the bits of the steps: a ramp of 96 kHz outlasts
// the gains a block computes at once.
TEST(Gain, StepsAgreeWithBlocks)
{
    // The longest case runs 3 + 1 + 6 = 10 blocks of 1024 samples, which uses up the signal
    // exactly.
    std::vector<Sample> signal(10 * 1024);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = Sample(std::sin(0.01 * i));
    const struct {
        int32_t rate, blockSize;
    } cases[] = {{48000, 1}, {48000, 16}, {48000, 256}, {96000, 1024}};
    for (const auto& c : cases) {
        for (bool avx2 : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.rate << " / " << c.blockSize << (avx2 ? " AVX2" : ""));
            ModuleBench blocks(c.rate, c.blockSize);
            ModuleBench steps(c.rate, c.blockSize);
            // The unlimited form is needed here because the target of 4.0 set below is above the
            // limited form's maximum of 3.162.
            blocks.load(new Gain(true));
            steps.load(new Gain(true));
            // On a processor without AVX2 the second pass repeats the plain form instead of
            // failing. The flag is set on the bench that runs blocks and left alone on the one
            // that steps.
            blocks.dsp().useAVX2Forms = avx2 && processorRunsAVX2();
            for (ModuleBench* b : {&blocks, &steps}) {
                b->setInput(0, signal);
                b->setInputConstant(1, 0.25);
            }
            // The block size decides what the runs cover. With 1 or 16 samples the ten blocks stay
            // below the 279-sample ramp, so each change interrupts a running fade; with 256 the
            // second change comes 256 samples into the first one's ramp; with 1024 the 558-sample
            // ramp ends inside a block.
            ModuleBench::runBoth(blocks, steps, 3);
            blocks.setParameter(0, 4.0);
            steps.setParameter(0, 4.0);
            ModuleBench::runBoth(blocks, steps, 1);
            blocks.setParameter(0, 0.5);
            steps.setParameter(0, 0.5);
            ModuleBench::runBoth(blocks, steps, 6);
            ModuleBench::expectSameOutputs(blocks, steps);
        }
    }
}

// A Gain whose lanes the test points at blocks of its own.
class PointedGain : public Gain {
public:
    // Overwrites the port pointers and takes no ownership, so the blocks must outlive each
    // process() call and the module's own pointers must be put back afterwards.
    void point(Sample* x0, Sample* x1, Sample* y0, Sample* y1)
    {
        samplePorts().in(Left) = x0;
        samplePorts().in(Right) = x1;
        samplePorts().outputs()[Left] = y0;
        samplePorts().outputs()[Right] = y1;
    }
    // The order matches the parameters of point(), so a saved result can be handed back element by
    // element.
    std::vector<Sample*> lanes()
    {
        return {samplePorts().in(Left), samplePorts().in(Right), samplePorts().out(Left), samplePorts().out(Right)};
    }
};

// A steady factor runs in the settings' form: whichever blocks the lanes
// share (in place, crossed, both outputs on one), each form gives the
// samples of the loop that writes a left and a right sample in turn.
TEST(Gain, SteadyBlocksGiveTheInterleavedLoopsSamplesWhateverBlocksTheLanesShare)
{
    test::LogCapture quiet;
    // Blocks 0 and 1 hold the inputs; outputs go to the blocks named.
    const struct {
        // In order: separate outputs, in place, crossed, left output on the right input, right
        // output on the left input, and both outputs on one block.
        int left, right;
    } lanes[] = {{2, 3}, {0, 1}, {1, 0}, {1, 3}, {2, 0}, {2, 2}};
    for (int32_t size : {8, 64}) {
        DSPInfo dsp(48000, size, 512, 2, 0, 0);
        test::FakeNodletContext context(&dsp);
        PointedGain gain;
        gain.init(&context, &dsp);
        Parameter* amplitude = gain.getParameter(Gain::Amplitude);
        gain.setParameterDouble(amplitude, 0.3);
        gain.fireParameterUpdate(amplitude, true);
        // Even with 8-sample blocks this is 800 samples, well past the 279-sample ramp. The
        // assertion below guards the premise that the factor is steady.
        for (int k = 0; k < 100; ++k)
            gain.process();
        ASSERT_EQ(gain.currentGain(), 0.3);
        const std::vector<Sample*> own = gain.lanes();
        for (bool avx2 : {false, true}) {
            dsp.useAVX2Forms = avx2 && processorRunsAVX2();
            for (const auto& l : lanes) {
                const auto n = static_cast<size_t>(size);
                std::vector<std::vector<Sample>> blocks(4, std::vector<Sample>(n));
                for (size_t k = 0; k < n; ++k) {
                    blocks[0][k] = Sample(std::sin(0.3 * double(k))) / 3;
                    blocks[1][k] = Sample(1) / Sample(k + 7);
                }
                // The reference starts as a copy of all four blocks, so its loop meets the same
                // overlaps. With lanes 1,0 and a left input a, the left write puts 0.3a into block
                // 1 before the right lane reads it, and block 0 ends as 0.3 * 0.3a: the right
                // input is lost, and the module has to reproduce that.
                std::vector<std::vector<Sample>> expected = blocks;
                for (size_t k = 0; k < n; ++k) {
                    expected[size_t(l.left)][k] = static_cast<Sample>(0.3 * expected[0][k]);
                    expected[size_t(l.right)][k] = static_cast<Sample>(0.3 * expected[1][k]);
                }
                gain.point(blocks[0].data(), blocks[1].data(), blocks[size_t(l.left)].data(),
                           blocks[size_t(l.right)].data());
                gain.process();
                // Comparing all four blocks also catches a write to a block that no output lane
                // names.
                EXPECT_EQ(blocks, expected) << "block " << size << " lanes " << l.left << "," << l.right
                                            << (avx2 ? " AVX2" : "");
            }
        }
        // The test's blocks are gone by now, so the lanes would point at freed memory without
        // this.
        gain.point(own[0], own[1], own[2], own[3]);
    }
}

// A chain of Gains walked by a compiled schedule runs in a few shared
// blocks, through the ramp and after it, with the pull evaluation's samples.
TEST(Gain, AChainWalkedInLentBlocksGivesThePulledSamples)
{
    test::LogCapture quiet;
    DSPInfo dsp(48000, 64, 512, 2, 0, 0);
    test::FakeNodletContext context(&dsp);
    struct Chain {
        test::TestModule source, end;
        std::vector<std::unique_ptr<Gain>> gains;
    };
    auto make = [&](Chain& c) {
        // Adding 1 keeps the samples between 1 and 1.6, so no zero crossing can hide a wrong gain.
        c.source.pins(SignalSample, 0, 1).onProcess = [](test::TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = Sample(std::sin(0.01 * k)) + Sample(1);
        };
        c.end.pins(SignalSample, 1, 1).onProcess = [](test::TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k];
        };
        c.source.init(&context, &dsp);
        c.end.init(&context, &dsp);
        Nodlet* last = &c.source;
        for (int i = 0; i < 6; ++i) {
            c.gains.push_back(std::make_unique<Gain>(false));
            c.gains.back()->init(&context, &dsp);
            test::connectSample(*last, 0, *c.gains.back(), Gain::Left);
            last = c.gains.back().get();
        }
        test::connectSample(*last, 0, c.end, 0);
    };
    // Two equal chains are needed because a Gain's ramp advances as it runs; one chain evaluated
    // both ways would move twice per block.
    Chain pulled, walked;
    make(pulled);
    make(walked);
    // The end stands before the Gains in this list, so the walk has to find the running order from
    // the connections.
    std::vector<Nodlet*> all{&walked.source, &walked.end};
    for (auto& g : walked.gains)
        all.push_back(g.get());
    BlockSchedule schedule;
    schedule.build(all);
    EXPECT_GE(schedule.poolBlocks(), 1u);
    // Six Gains in a row get by with at most three blocks, which shows that blocks are reused
    // along the chain.
    EXPECT_LE(schedule.poolBlocks(), 3u);
    // The stamp counts samples and moves on by one block each time. The 279-sample ramp ends in
    // the fifth of the ten blocks, so both ramped and steady blocks are compared.
    for (uint64_t stamp = 0; stamp < 10 * 64; stamp += 64) {
        pulled.end.evaluateForStamp(stamp);
        schedule.run(stamp);
        for (uint32_t k = 0; k < 64; ++k)
            ASSERT_EQ(walked.end.getSampleOutputBuffer(0)[k], pulled.end.getSampleOutputBuffer(0)[k])
                << "sample " << k << " stamp " << stamp;
    }
}

// Ten thousand Gains built back in one chain (as a paste or an undo loads
// them, each with its mode settled), walked by a compiled schedule: their
// first block needs no fade, so it runs in the blocks the walk lends, as a
// steady one does, and none of them writes its own output blocks; the
// chain's end has every Gain's fade-in gain of each sample applied in turn.
TEST(Gain, TenThousandBuiltBackRunTheirFirstBlockInLentBlocks)
{
    test::LogCapture quiet;
    // A block of 256 is shorter than the 279-sample ramp, so the ramp crosses into the second
    // block.
    constexpr uint32_t kBlock = 256;
    constexpr int kGains = 10000;
    DSPInfo dsp(48000, kBlock, 512, 2, 0, 0);
    test::FakeNodletContext context(&dsp);
    test::TestModule source, end;
    source.pins(SignalSample, 0, 1).onProcess = [](test::TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = Sample(1);
    };
    end.pins(SignalSample, 1, 1).onProcess = [](test::TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k];
    };
    source.init(&context, &dsp);
    end.init(&context, &dsp);
    std::vector<std::unique_ptr<Gain>> gains;
    std::vector<Nodlet*> all{&source, &end};
    Nodlet* last = &source;
    for (int i = 0; i < kGains; ++i) {
        gains.push_back(std::make_unique<Gain>(false));
        gains.back()->init(&context, &dsp);
        gains.back()->postLoad();
        test::connectSample(*last, 0, *gains.back(), Gain::Left);
        last = gains.back().get();
        all.push_back(last);
    }
    test::connectSample(*last, 0, end, 0);
    BlockSchedule schedule;
    schedule.build(all);
    ASSERT_GE(schedule.poolBlocks(), 1u);

    // The source gives 1 and the gains go no higher than 1 and never below 0, so -7 cannot be a
    // computed sample. A buffer that still holds it was not written.
    const Sample untouched = Sample(-7);
    for (const auto& gain : gains)
        std::fill(gain->getSampleOutputBuffer(Gain::Left), gain->getSampleOutputBuffer(Gain::Left) + kBlock,
                  untouched);
    ParameterRamp ramp;
    ramp.setLength(gains.front()->rampLength(), true);
    ramp.setTarget(1.0);
    for (uint64_t stamp = 0; stamp < 3 * kBlock; stamp += kBlock) {
        schedule.run(stamp);
        const ParameterRamp::Block b = ramp.nextBlock(kBlock);
        double g = b.start;
        for (uint32_t k = 0; k < kBlock; ++k) {
            // The first count samples go up from start by step, and later ones use rest. Adding
            // step after each sample, instead of multiplying by k, keeps the rounding of a running
            // sum.
            const double gain = k < b.count ? g : b.rest;
            Sample y = Sample(1);
            // The cast after each factor stands for one Gain storing its output. A single power of
            // the gain would round once and miss the exact comparison.
            for (int i = 0; i < kGains; ++i)
                y = static_cast<Sample>(gain * y);
            ASSERT_EQ(end.getSampleOutputBuffer(0)[k], y) << "stamp " << stamp << " sample " << k;
            if (k < b.count)
                g += b.step;
        }
        if (stamp == 0) {
            int written = 0;
            for (const auto& gain : gains)
                written += gain->getSampleOutputBuffer(Gain::Left)[0] != untouched;
            EXPECT_EQ(written, 0);
        }
    }
    for (const auto& gain : gains)
        EXPECT_EQ(gain->currentGain(), 1.0);
}

} // namespace
} // namespace tarvik
