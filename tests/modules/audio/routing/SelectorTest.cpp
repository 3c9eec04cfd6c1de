/*
 * Checks the two selectors, which route by a signal on their last input pin instead of by a
 * parameter. The selection counts from 1, and a fractional value spreads the signal over two
 * neighbours by a pan or a linear law. InputSelector mixes several inputs into one output, and
 * OutputSelector spreads one input over several. Most of the routing tests use constant signals,
 * so the weights can be worked out from the output values, and several compare block and
 * single-step runs.
 */
#include "modules/audio/routing/InputSelector.h"
#include "modules/audio/routing/OutputSelector.h"

#include "model/registry/Generator0.h"
#include "model/registry/Generator2.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(AudioSelectors, IdentityPinsAndNames)
{
    const struct {
        Nodlet* module;
        const char* typeId;
        uint32_t in, out;
        const char* selectionName;
    } cases[] = {
        {Generator0<InputSelector>().create(), "com.tarvik.InputSelector", 9, 1, "Input to use [1,8]"},
        {Generator2<InputSelector, uint32_t, bool>(8, true).create(), "com.tarvik.InputSelectorS_8", 17, 2,
         "Input to use [1,8]"},
        {Generator2<InputSelector, uint32_t, bool>(16, false).create(), "com.tarvik.InputSelector_16", 17, 1,
         "Input to use [1,16]"},
        {Generator0<OutputSelector>().create(), "com.tarvik.OutputSelector", 2, 8, "Output to use [1,8]"},
        {Generator2<OutputSelector, uint32_t, bool>(16, false).create(), "com.tarvik.OutputSelector_16", 2, 16,
         "Output to use [1,16]"},
        {Generator2<OutputSelector, uint32_t, bool>(4, true).create(), "com.tarvik.OutputSelectorS_4", 3, 8,
         "Output to use [1,4]"},
    };
    // An input selector has inputs * channels + 1 input pins: 8 stereo pairs give 17. An output
    // selector has channels + 1, so its stereo form has 3.
    for (const auto& c : cases) {
        ModuleBench bench(44100, 16);
        Nodlet& m = bench.load(c.module);
        EXPECT_EQ(m.getTypeId(), c.typeId);
        EXPECT_EQ(m.getNumInputs(SignalSample), c.in) << c.typeId;
        EXPECT_EQ(m.getNumOutputs(SignalSample), c.out) << c.typeId;
        EXPECT_TRUE(m.hasFlags(Nodlet::FlagStepByStep));
        const auto& pins = m.getConnectors(Nodlet::Inputs);
        const bool input = std::string(c.typeId).find("Input") != std::string::npos;
        EXPECT_EQ(pins[input ? c.in - 1 : pins.size() - 1].name, c.selectionName);
        Parameter* p = m.getParameter(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), "Interpolation");
        EXPECT_EQ(p->getChoices(), (std::vector<std::string>{"Pan", "Linear"}));
    }
    std::unique_ptr<Nodlet> stereoIn(Generator2<InputSelector, uint32_t, bool>(8, true).create());
    ModuleBench bench(44100, 16);
    Nodlet& sin = bench.load(stereoIn.release());
    // Stereo pins alternate left and right, so index 3 is the right side of the second pair.
    EXPECT_EQ(sin.getConnectors(Nodlet::Inputs)[3].name, "Input 2 Right");
    ModuleBench bench2(44100, 16);
    Nodlet& sout = bench2.load(new OutputSelector(8, true));
    EXPECT_EQ(sout.getConnectors(Nodlet::Outputs)[2].name, "Output  2 Left");
    EXPECT_EQ(sout.getConnectors(Nodlet::Inputs)[1].name, "Right Input");
}

TEST(InputSelector, SelectionTable)
{
    // Halfway between two inputs the pan law gives both the weight sqrt(0.5), so 3.5 yields about
    // 4.95 instead of the 3.5 of the linear law.
    const double h = std::sqrt(0.5);
    const struct {
        double selection;
        int law;
        double expected;  // inputs carry 1, 2, ..., 8
    } cases[] = {
        {3.0, 1, 3.0},           {3.0, 0, 3.0},       {3.5, 1, 3.5}, {3.5, 0, h * (3.0 + 4.0)},
        {0.0, 1, 0.0},           {9.0, 1, 0.0},       {8.5, 1, 4.0}, {0.5, 1, 0.5},
        {-0.5, 1, -0.5},         {-1.0, 1, 0.0},      {1e12, 1, 0.0}, {NAN, 1, 0.0},
    };
    // A neighbour outside 1 to 8 adds nothing: 8.5 leaves half of input 8, which is 4, and 0.5
    // leaves half of input 1. At -0.5 the fraction is negative and input 1 enters with weight
    // -0.5. Whole values outside the range, huge ones and NaN give silence.
    for (const auto& c : cases) {
        ModuleBench blocks(44100, 16), steps(44100, 16);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(new InputSelector(8, false));
            for (int i = 0; i < 8; ++i)
                b->setInputConstant(i, i + 1.0);
            b->setInputConstant(8, c.selection);
            b->setParameter(0, c.law);
        }
        ModuleBench::runBoth(blocks, steps, 1);
        EXPECT_NEAR(blocks.output(0)[5], c.expected, 1e-6) << c.selection << " law " << c.law;
        ModuleBench::expectSameOutputs(blocks, steps);
    }
}

TEST(InputSelector, StereoPairsShareTheWeights)
{
    ModuleBench bench(44100, 16);
    bench.load(new InputSelector(2, true));
    bench.setInputConstant(0, 1.0);   // pair 1 left
    bench.setInputConstant(1, -1.0);  // pair 1 right
    bench.setInputConstant(2, 3.0);
    bench.setInputConstant(3, -3.0);
    // The selection pin follows the two pairs at index 4. At 1.25 the weights are 0.75 and 0.25,
    // so the left side is 0.75 * 1 + 0.25 * 3 = 1.5.
    bench.setInputConstant(4, 1.25);
    bench.setParameter(0, 1);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 1.5);
    EXPECT_EQ(bench.output(1)[0], -1.5);
}

class OutputSelectorTest : public ::testing::Test {
protected:
    // Loads a mono selector with eight outputs, all marked as connected. The constant input of 1
    // makes each output show its own weight, and the caller still has to set the selection on
    // input 1.
    OutputSelector& load(ModuleBench& bench, double law)
    {
        OutputSelector& m = bench.load(new OutputSelector(8, false));
        for (int o = 0; o < 8; ++o)
            m.channelConnectionOperation(Nodlet::Outputs, o, Nodlet::Connect);
        bench.setInputConstant(0, 1.0);
        bench.setParameter(0, law);
        return m;
    }
};

TEST_F(OutputSelectorTest, SelectionMovesWithinABlock)
{
    ModuleBench bench(44100, 16);
    load(bench, 1);
    // The selection changes at sample 8, in the middle of the first block. It must act on that
    // very sample, with no fade, and hold through the second block.
    std::vector<Sample> selection(32, 2.0);
    for (size_t i = 8; i < 32; ++i)
        selection[i] = 5.0;
    bench.setInput(1, selection);
    bench.runBlocks(2);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(bench.output(1)[i], i < 8 ? 1.0 : 0.0) << i;
        EXPECT_EQ(bench.output(4)[i], i < 8 ? 0.0 : 1.0) << i;
        for (int o : {0, 2, 3, 5, 6, 7})
            ASSERT_EQ(bench.output(o)[i], 0.0) << o << " at " << i;
    }
}

TEST_F(OutputSelectorTest, FractionalAndOutOfRangeSelections)
{
    const struct {
        double selection;
        int law;
        double out[8];
    } cases[] = {
        {0.5, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {8.25, 1, {0, 0, 0, 0, 0, 0, 0, 0.75}},
        {2.5, 1, {0, 0.5, 0.5, 0, 0, 0, 0, 0}},
        {2.5, 0, {0, std::sqrt(0.5), std::sqrt(0.5), 0, 0, 0, 0, 0}},
        {9.0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // At 8.25 output 8 keeps 0.75 and the other quarter is lost. Below 1 the rule differs from the
    // input selector: 0.5 leaves all outputs silent, where that one still passes half of its first
    // input.
    for (const auto& c : cases) {
        ModuleBench blocks(44100, 16), steps(44100, 16);
        for (ModuleBench* b : {&blocks, &steps}) {
            load(*b, c.law);
            b->setInputConstant(1, c.selection);
        }
        ModuleBench::runBoth(blocks, steps, 2);
        for (int o = 0; o < 8; ++o)
            EXPECT_NEAR(blocks.output(o).back(), c.out[o], 1e-6) << c.selection << " output " << o + 1;
        ModuleBench::expectSameOutputs(blocks, steps);
    }
}

} // namespace
} // namespace tarvik
