/*
 * Checks MatrixMixer, a square grid of gains in which each input can feed each output. The cases
 * open cells by the ids that cellId() gives, run blocks in a ModuleBench and compare the outputs
 * with sums of the inputs. Cells start closed, so a new mixer is silent and an opened cell fades
 * in over the ramp length of the current rate. Sample positions in the checks are counted from the
 * last clearing of the outputs.
 */
#include "modules/audio/mixing/MatrixMixer.h"

#include "model/registry/Generator2.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace {

using test::ModuleBench;

// The frequency is in radians per sample, so the tone does not depend on the bench's rate.
std::vector<Sample> tone(size_t n, double freq, double level)
{
    std::vector<Sample> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = Sample(level * std::sin(freq * i));
    return s;
}

TEST(MatrixMixer, IdentityPinsAndCellParameters)
{
    // A stereo mixer doubles the pins but not the cells: size 4 has 8 pins each way and still 16
    // cells.
    const struct {
        uint32_t n;
        bool stereo;
        const char* type;
        uint32_t pins;
    } cases[] = {{4, false, "com.tarvik.MatrixMixer_4", 4},   {4, true, "com.tarvik.MatrixMixerS_4", 8},
                 {8, false, "com.tarvik.MatrixMixer_8", 8},   {8, true, "com.tarvik.MatrixMixerS_8", 16},
                 {16, false, "com.tarvik.MatrixMixer_16", 16}, {16, true, "com.tarvik.MatrixMixerS_16", 32}};
    for (const auto& c : cases) {
        std::unique_ptr<Nodlet> m(Generator2<MatrixMixer, uint32_t, bool>(c.n, c.stereo).create());
        EXPECT_EQ(m->getTypeId(), c.type);
        EXPECT_EQ(m->getInstanceName(), "Matrix Mixer");
        EXPECT_EQ(m->getNumInputs(SignalSample), c.pins);
        EXPECT_EQ(m->getNumOutputs(SignalSample), c.pins);
        EXPECT_TRUE(m->hasFlags(Nodlet::FlagStepByStep));
        std::vector<Parameter*> params;
        m->getParameters(params);
        size_t cells = 0;
        // The list may also hold parameters with negative ids, which are not cells and must not be
        // counted.
        for (Parameter* p : params)
            cells += p->getId() >= 0;
        EXPECT_EQ(cells, size_t(c.n) * c.n) << c.type;
    }

    MatrixMixer m(4, false);
    // An id is the zero-based input times the size plus the zero-based output: input 2 to output 1
    // is 1 * 4 + 0 = 4, input 4 to output 4 is 15, and 16 is the first id past the grid.
    const struct {
        int id;
        const char* name;
    } names[] = {{0, " In 1 Out 1"}, {1, " In 1 Out 2"}, {4, " In 2 Out 1"}, {15, " In 4 Out 4"}};
    for (const auto& n : names)
        EXPECT_EQ(m.getParameter(n.id)->getName(), n.name);
    EXPECT_EQ(m.cellId(1, 0), 4);
    EXPECT_EQ(m.getParameter(16), nullptr);
    Parameter* p = m.getParameter(4);
    // Starting at -1 makes sure that the 0 checked below was really written by getValue().
    double v = -1;
    p->getValue(v);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(p->getGUIKind(), 14);
    EXPECT_EQ(p->getMax(), 3.1622776601683795);
    EXPECT_EQ(p->getUnit(), "dB");
    EXPECT_EQ(p->getDecimals(), 3);
    EXPECT_EQ(p->getCurve(), Parameter::CurveAmplitudeCube);
    EXPECT_EQ(p->getStep(), 0.01);
}

TEST(MatrixMixer, CellsRouteInputsToOutputsAfterOneRamp)
{
    ModuleBench bench(48000, 64);  // the 279-sample ramp ends inside a block
    MatrixMixer& m = bench.load(new MatrixMixer(4, false));
    const auto x1 = tone(1000, 0.05, 1.0);
    const auto x2 = tone(1000, 0.13, 0.8);
    bench.setInput(0, x1);
    bench.setInput(1, x2);
    // No cell of input 4 is opened, so its large constant would show up at once if it leaked into
    // an output.
    bench.setInputConstant(3, 9);
    bench.runBlocks(1);
    for (size_t o = 0; o < 4; ++o)
        for (Sample s : bench.output(o))
            ASSERT_EQ(s, 0);

    bench.setParameter(m.cellId(0, 1), 1.0);  // input 1 to output 2
    bench.setParameter(m.cellId(0, 2), 1.0);  // inputs 1 and 2 into output 3
    bench.setParameter(m.cellId(1, 2), 0.5);
    bench.runBlocks(9);
    const auto& out2 = bench.output(1);
    const auto& out3 = bench.output(2);
    // The first 64 samples ran before the change, so index 192 lies 128 samples into the
    // 279-sample ramp, at a gain of about 0.459.
    EXPECT_NEAR(out2[64 + 128], 128.0 / 279.0 * x1[64 + 128], 1e-6);
    for (size_t t = 64 + 279; t < 640; ++t) {
        ASSERT_EQ(out2[t], x1[t]) << t;
        ASSERT_NEAR(out3[t], x1[t] + 0.5 * x2[t], 1e-6) << t;
    }
    for (Sample s : bench.output(0))
        ASSERT_EQ(s, 0);
    for (Sample s : bench.output(3))
        ASSERT_EQ(s, 0);
    EXPECT_EQ(m.cellGain(1, 2), 0.5);
}

TEST(MatrixMixer, StereoPairsKeepLeftAndRightApart)
{
    ModuleBench bench(44100, 64);
    MatrixMixer& m = bench.load(new MatrixMixer(4, true));
    ASSERT_EQ(m.getNumInputs(SignalSample), 8u);
    // The differing values and signs on the two pins of input 1 tell left from right: one cell
    // opens both, and a swap or a mix of the sides would change the results.
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, -3);
    bench.setParameter(m.cellId(0, 0), 1.0);
    bench.runBlocks(5);
    EXPECT_EQ(bench.output(0).back(), 1);
    EXPECT_EQ(bench.output(1).back(), -3);
    for (size_t pin = 2; pin < 8; ++pin)
        EXPECT_EQ(bench.output(pin).back(), 0) << pin;
}

TEST(MatrixMixer, FullReloadFadesInFromSilenceAndUnknownIdsDoNothing)
{
    ModuleBench bench(44100, 64);
    MatrixMixer& m = bench.load(new MatrixMixer(4, false));
    bench.setInputConstant(0, 1);
    bench.setParameter(0, 2.0);
    bench.runBlocks(5);
    EXPECT_EQ(m.cellGain(0, 0), 2.0);

    // Neither id belongs to a cell. The output is still 2 from its first sample, so the calls did
    // not restart a ramp.
    m.parameterChanged(16, nullptr);
    m.parameterChanged(-3, nullptr);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 2);

    // Reporting all parameters as changed drops the gains to 0 and ramps them back: half of the
    // 256 samples gives 2 * 128/256 = 1.
    m.parameterChanged(Nodlet::AllParameters, nullptr);
    bench.clearOutputs();
    bench.runBlocks(5);
    EXPECT_EQ(bench.output(0)[0], 0);
    EXPECT_NEAR(bench.output(0)[128], 1.0, 1e-9);
    EXPECT_EQ(bench.output(0)[256], 2);
}

TEST(MatrixMixer, StepsAgreeWithBlocks)
{
    for (bool stereo : {false, true}) {
        ModuleBench blocks(48000, 64);
        ModuleBench steps(48000, 64);
        blocks.load(new MatrixMixer(4, stereo));
        steps.load(new MatrixMixer(4, stereo));
        for (ModuleBench* b : {&blocks, &steps}) {
            for (size_t pin = 0; pin < b->module().getNumInputs(SignalSample); ++pin)
                b->setInput(pin, tone(2000, 0.01 * (pin + 1), 1.0));
            b->setParameter(1, 1.0);
            b->setParameter(6, 0.3);
        }
        // Three blocks are 192 samples, so the changes below land inside the 279-sample ramp. The
        // eight blocks after them are long enough to finish the new one.
        ModuleBench::runBoth(blocks, steps, 3);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->setParameter(1, 0.0);
            b->setParameter(9, 3.0);
        }
        ModuleBench::runBoth(blocks, steps, 8);
        ModuleBench::expectSameOutputs(blocks, steps, 1e-6);
    }
}

} // namespace
} // namespace tarvik
