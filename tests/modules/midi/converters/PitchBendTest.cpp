/*
 * Tests pitch bend in both directions, between signal values from -1 to 1 and 14-bit positions
 * from 0 to 16383, and a filter that splits bends by position. The bench tests load a module,
 * queue its inputs, run blocks and read back what came out at which sample. Under NODLET_DISCRETE,
 * modules built with argument 1 take or give single timed values instead of a signal.
 */
#include "modules/midi/converters/PitchBend.h"

#include "model/registry/Factory.h"
#include "support/FakeNodletContext.h"
#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvik {
namespace {

using BendSent = test::SentMessages;

TEST(PitchbendCreator, ValuesAndTriggers)
{
    struct Case {
        double x;
        int bend;
    };
    // Inputs past either end are held at 0 and 16383. An input of 0.5 becomes 12288, or 96 x 128,
    // so its data bytes are 0 and 96.
    for (const Case& c : {Case{-1.0, 0}, Case{-2.0, 0}, Case{0.0, 8192}, Case{1.0, 16383}, Case{2.0, 16383},
                          Case{0.5, 12288}, Case{-0.00001, 8192}})
        EXPECT_EQ(MIDIPitchbendCreator::bendOf(c.x), c.bend) << c.x;

    // Auto-detect: the first sample always sends, a constant nothing more,
    // not even after stop and start.
    test::ModuleBench once(44100, 64);
    once.load(new MIDIPitchbendCreator);
    once.setInputConstant(MIDIPitchbendCreator::Value, 1.0);
    once.setInputConstant(MIDIPitchbendCreator::Trigger, 0.0);
    once.runBlocks(1);
    // Restarting must not clear the last value sent, or the second block would send the same bend
    // again.
    once.module().stop();
    once.module().start();
    once.runBlocks(1);
    EXPECT_EQ(test::sentData(once, 0xE0), (BendSent{{0, 127, 127}}));

    // A held trigger sends cap + 1 messages a block; 1.0 and 1.9 fire,
    // 0.99 and 2.0 not.
    test::ModuleBench held(44100, 512);  // cap 13
    MIDIPitchbendCreator& creator = held.load(new MIDIPitchbendCreator);
    EXPECT_EQ(creator.messageLimit(), 13);
    held.setParameter(MIDIPitchbendCreator::AutoDetect, 0);
    held.setInputConstant(MIDIPitchbendCreator::Value, 0.0);
    // Samples 0 to 2 fire, 3 and 4 are skipped and 5 fires next, so the fourth message sits at
    // position 5. Of 510 firing samples only 14 get a message out.
    std::vector<Sample> t(512, 1.9);
    t[3] = 0.99;
    t[4] = 2.0;
    held.setInput(MIDIPitchbendCreator::Trigger, t);
    held.runBlocks(1);
    const BendSent sent = test::sentData(held, 0xE0);
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(sent[2], (std::vector<int>{2, 0, 64}));
    EXPECT_EQ(sent[3], (std::vector<int>{5, 0, 64}));
    EXPECT_EQ(held.processingAllocations(), 0u);
}

TEST(PitchbendExtractor, ValuesFromTheirSample)
{
    struct Case {
        uint8_t lsb, msb;
        double value;
    };
    // Positions 8191 and 8192 both read as exactly 0. The last row follows position / 8191.5 - 1,
    // so 12288 gives about 0.50009 and not 0.5.
    for (const Case& c : {Case{0, 64, 0.0}, Case{127, 63, 0.0}, Case{127, 127, 1.0}, Case{0, 0, -1.0},
                          Case{0, 96, 12288.0 / 8191.5 - 1.0}})
        EXPECT_EQ(MIDIPitchbendExtractor::valueOf(c.lsb, c.msb), c.value) << int(c.msb);

    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIPitchbendExtractor);
    bench.addMIDI(0, 10, 0xEF, 0, 0);       // channel 16 counts
    bench.addMIDI(0, 20, 0xB0, 1, 127);     // not a bend
    bench.addMIDI(0, 80, 0xE0, 127, 127);
    bench.runBlocks(2);
    // The output is 0 until the first bend, then holds its value past the controller message at 20
    // and across the block edge at 64.
    EXPECT_EQ(bench.output(0)[9], 0.0);
    EXPECT_EQ(bench.output(0)[10], -1.0);
    EXPECT_EQ(bench.output(0)[79], -1.0);
    EXPECT_EQ(bench.output(0)[80], 1.0);
}

TEST(PitchbendValueFilter, BoundsInEitherOrder)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIPitchbendValueFilter);
    bench.setParameter(MIDIPitchbendValueFilter::MinValue, 9000);
    bench.setParameter(MIDIPitchbendValueFilter::MaxValue, 7000);
    struct Case {
        int value;
        bool pass;
    };
    const std::vector<Case> cases = {{6999, false}, {7000, true}, {8192, true}, {9000, true}, {9001, false}};
    // Each value is split into seven low and seven high bits: 7000 is 54 x 128 + 88. The bounds
    // themselves pass.
    for (size_t i = 0; i < cases.size(); ++i)
        bench.addMIDI(0, i, 0xE3, uint8_t(cases[i].value & 0x7F), uint8_t(cases[i].value >> 7));
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.runBlocks(1);
    std::vector<int> passed, rejected;
    for (const MIDIEvent& e : bench.midiOutput(MIDIPitchbendValueFilter::Filtered))
        passed.push_back(e.data2 * 128 + e.data1);
    for (const MIDIEvent& e : bench.midiOutput(MIDIPitchbendValueFilter::Rejected))
        rejected.push_back(e.status == 0x90 ? -1 : e.data2 * 128 + e.data1);
    EXPECT_EQ(passed, (std::vector<int>{7000, 8192, 9000}));
    EXPECT_EQ(rejected, (std::vector<int>{6999, 9001, -1}));
}

#ifdef NODLET_DISCRETE
TEST(PitchbendExtractor, DiscreteTwinUnderBothIds)
{
    test::FakeNodletContext context;
    for (const char* id : {"com.tarvik.discrete.MIDIPitchbendExtractor", "com.tarvik.discrete.MIDIPitchendExtractor"}) {
        std::unique_ptr<Nodlet> made(Factory::instance()->newInstance(&context, id, ""));
        ASSERT_NE(made, nullptr) << id;
        // Both ids make the module, but it reports the second one whichever was asked for.
        EXPECT_EQ(made->getTypeId(), "com.tarvik.discrete.MIDIPitchendExtractor") << id;
    }
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIPitchbendExtractor(1));
    // Two bends at one sample each become an event of their own, in order, where a signal has room
    // for one value per sample.
    bench.addMIDI(0, 7, 0xE0, 0, 64);
    bench.addMIDI(0, 7, 0xE0, 127, 127);
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(0).size(), 2u);
    EXPECT_EQ(bench.discreteOutput(0)[0].value, 0.0);
    EXPECT_EQ(bench.discreteOutput(0)[1].value, 1.0);
    EXPECT_EQ(bench.discreteOutput(0)[1].offset, 7u);
}

TEST(PitchbendCreator, DiscreteTwinHasNoCap)
{
    test::ModuleBench bench(96000, 16);
    bench.load(new MIDIPitchbendCreator(1));
    bench.addDiscrete(MIDIPitchbendCreator::Trigger, 1, 1.0);  // nothing held yet
    // The values are 0, 0.5 and 1, each sent at its own position without a trigger.
    for (uint64_t at : {2u, 3u, 4u})
        bench.addDiscrete(MIDIPitchbendCreator::Value, at, -1.0 + 0.5 * double(at));
    bench.runBlocks(1);
    EXPECT_EQ(test::sentData(bench, 0xE0), (BendSent{{2, 0, 64}, {3, 0, 96}, {4, 127, 127}}));
}
#endif

} // namespace
} // namespace tarvik
