/*
 * Drives the control-change creators and extractors on a ModuleBench and compares what they send
 * or output sample by sample. Creator tests set parameters and inputs first, run blocks and then
 * read the sent messages as {offset, controller, value}; extractor tests queue MIDI messages and
 * read the output signals. Offsets count from the start of the run, not of the block, so state
 * carried over a block edge shows up directly. The discrete twins, built with constructor argument
 * 1, take or send single events and are tested only where NODLET_DISCRETE is defined.
 */
#include "modules/midi/converters/CCCreator.h"
#include "modules/midi/converters/CCExtractor.h"

#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using CCSent = test::SentMessages;

// The cap on messages per block follows the block's duration: 512 samples at 44100 Hz last 11.6 ms
// and allow 13, 64 at 48000 Hz last 1.33 ms and allow 2. A block of 0.17 ms still allows 1, so a
// short block can send something. The multi form gets four times the single limit.
TEST(CCCreator, MessageLimit)
{
    struct Case {
        double rate;
        uint32_t block;
        int32_t single, multi;
    };
    for (const Case& c : {Case{44100, 512, 13, 52}, Case{96000, 16, 1, 4}, Case{48000, 64, 2, 8}}) {
        test::ModuleBench bench(int32_t(c.rate), int32_t(c.block));
        EXPECT_EQ(bench.load(new MIDICCCreator).messageLimit(), c.single) << c.rate << "/" << c.block;
        test::ModuleBench multi(int32_t(c.rate), int32_t(c.block));
        EXPECT_EQ(multi.load(new MIDICCCreatorMulti).messageLimit(), c.multi);
    }
    // A module that is already loaded has to work out its limit again when the settings change;
    // keeping the old one would leave 13 here.
    test::ModuleBench bench(44100, 512);
    MIDICCCreator& cc = bench.load(new MIDICCCreator);
    bench.changeSettings(96000, 16);
    EXPECT_EQ(cc.messageLimit(), 1);
}

// 7-bit: auto-detect sends changes only, a trigger (1.0 up to 2.0) every
// sample within the cap; values and controllers clamp.
TEST(CCCreator, SevenBitMessages)
{
    struct Case {
        const char* what;
        double number, value, trigger;
        bool autoDetect;
        CCSent sent;
    };
    // Values scale by 127 and round: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and so 32.
    // Auto-detect compares against a starting value of 0, which is why a constant 0 sends nothing.
    // The trigger rows hold the trigger for the whole block of 64 samples, yet the cap ends them
    // after samples 0 and 1.
    const std::vector<Case> cases = {
        {"0 from the start", 7, 0.0, 0, true, {}},
        {"0.5 once", 7, 0.5, 0, true, {{0, 7, 64}}},
        {"clamped", 300, 1.5, 0, true, {{0, 127, 127}}},
        {"negative", -4, -0.5, 1, false, {{0, 0, 0}, {1, 0, 0}}},
        {"trigger 1.9 to the cap", 10, 0.25, 1.9, false, {{0, 10, 32}, {1, 10, 32}}},
        {"2.0 is no trigger", 10, 0.25, 2.0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);  // cap 2
        bench.load(new MIDICCCreator);
        bench.setParameter(MIDICCCreator::AutoDetect, c.autoDetect ? 1 : 0);
        bench.setInputConstant(MIDICCCreator::Number, Sample(c.number));
        bench.setInputConstant(MIDICCCreator::Value, Sample(c.value));
        bench.setInputConstant(MIDICCCreator::Trigger, Sample(c.trigger));
        bench.runBlocks(1);
        EXPECT_EQ(test::sentData(bench, 0xB0), c.sent);
    }
}

// A change the cap holds back goes out in a later block.
TEST(CCCreator, CapDefersChanges)
{
    test::ModuleBench bench(96000, 16);  // cap 1
    bench.load(new MIDICCCreator);
    // The 4 lasts for sample 1 only. Sample 0 has already used the cap of 1, and by the second
    // block the number is 3 again, as last sent, so a single message is expected. A held-back
    // change is not queued: it goes out later only if the input still differs then.
    std::vector<Sample> number(32, 3.0);
    number[1] = 4.0;
    bench.setInput(MIDICCCreator::Number, number);
    bench.setInputConstant(MIDICCCreator::Value, 1.0);
    bench.setInputConstant(MIDICCCreator::Trigger, 0.0);
    bench.runBlocks(2);
    EXPECT_EQ(test::sentData(bench, 0xB0), (CCSent{{0, 3, 127}}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// 14-bit pairs: MSB then LSB one sample later, kept inside the block;
// controllers past 31 and values past 1.0 send nothing.
TEST(CCCreator, FourteenBitPairs)
{
    struct Case {
        int32_t block;
        double number, value;
        size_t at;
        CCSent sent;
    };
    // The value scales by 16383: 0.5 gives 8192, which is 64 * 128 + 0, so 64 goes to controller 7
    // and 0 to controller 7 + 32 = 39. A trigger on the last sample, 63, moves the pair back to 62
    // and 63 to keep the LSB in the block. A block of one sample has no room for that, and both
    // share offset 0.
    const std::vector<Case> cases = {
        {64, 7, 0.5, 5, {{5, 7, 64}, {6, 39, 0}}},
        {64, 7, 0.5, 63, {{62, 7, 64}, {63, 39, 0}}},
        {1, 7, 1.0, 0, {{0, 7, 127}, {0, 39, 127}}},
        {64, 40, 0.5, 5, {}},
        {64, 7, 1.0001, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block * 1000 + int(c.at));
        test::ModuleBench bench(44100, c.block);
        bench.load(new MIDICCCreator);
        bench.setParameter(MIDICCCreator::FourteenBit, 1);
        // With auto-detect off, the one-sample trigger is the only cause to send, so each row
        // yields one pair or none.
        bench.setParameter(MIDICCCreator::AutoDetect, 0);
        bench.setInputConstant(MIDICCCreator::Number, Sample(c.number));
        bench.setInputConstant(MIDICCCreator::Value, Sample(c.value));
        std::vector<Sample> trigger(size_t(c.block), 0.0);
        trigger[c.at] = 1.0;
        bench.setInput(MIDICCCreator::Trigger, trigger);
        bench.runBlocks(1);
        EXPECT_EQ(test::sentData(bench, 0xB0), c.sent);
    }
}

// The input index is the controller number. Input 9 changes at sample 3 and input 5 at sample 10,
// so the messages must come out by time and not by index. The zeros before the steps send nothing.
TEST(CCCreatorMulti, ConnectedInputsSendChangesInTimeOrder)
{
    test::ModuleBench bench(44100, 64);
    MIDICCCreatorMulti& multi = bench.load(new MIDICCCreatorMulti);
    EXPECT_EQ(multi.getConnectors(Nodlet::Inputs).at(5).name, "CC   5 Normalized Value [0, 1]");
    std::vector<Sample> step(64, 0.0);
    for (size_t i = 10; i < 64; ++i)
        step[i] = 1.0;
    std::vector<Sample> early(64, 0.0);
    for (size_t i = 3; i < 64; ++i)
        early[i] = 0.5;
    bench.setInput(5, step);
    bench.setInput(9, early);
    bench.setInput(11, step);  // no cable: never read
    // The connection is announced to the module separately from the input data. Input 11 carries
    // the same step as input 5, and only the missing announcement keeps {10, 11, 127} out of the
    // result.
    multi.channelConnectionOperation(Nodlet::Inputs, 5, Nodlet::Connect);
    multi.channelConnectionOperation(Nodlet::Inputs, 9, Nodlet::Connect);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentData(bench, 0xB0), (CCSent{{3, 9, 64}, {10, 5, 127}}));
}

#ifdef NODLET_DISCRETE
// Nothing goes out until both number and value have arrived, at sample 2, and then even a 0 is
// sent, unlike in the signal form. Two values at sample 4 give two messages in the order they
// came. The trigger at 20 falls in the second block and repeats the held pair, 7 and 64.
TEST(CCCreator, DiscreteTwinSendsFromHeldValues)
{
    test::ModuleBench bench(96000, 16);  // the cap does not hold for the twin
    MIDICCCreator& cc = bench.load(new MIDICCCreator(1));
    EXPECT_EQ(cc.getTypeId(), "com.tarvik.discrete.MIDICCCreator");
    bench.addDiscrete(MIDICCCreator::Value, 1, 0.0);
    bench.addDiscrete(MIDICCCreator::Number, 2, 7);  // both held: 0 is sent once
    bench.addDiscrete(MIDICCCreator::Value, 4, 1.0);
    bench.addDiscrete(MIDICCCreator::Value, 4, 0.5);
    bench.addDiscrete(MIDICCCreator::Trigger, 20, 1.0);
    bench.runBlocks(2);
    EXPECT_EQ(test::sentData(bench, 0xB0), (CCSent{{2, 7, 0}, {4, 7, 127}, {4, 7, 64}, {20, 7, 64}}));
}

TEST(CCCreatorMulti, DiscreteTwinSendsEveryFirstValue)
{
    test::ModuleBench bench(44100, 64);
    MIDICCCreatorMulti& multi = bench.load(new MIDICCCreatorMulti(1));
    multi.channelConnectionOperation(Nodlet::Inputs, 2, Nodlet::Connect);
    bench.addDiscrete(2, 8, 0.0);
    bench.addDiscrete(2, 9, 0.0);
    bench.addDiscrete(2, 30, 1.0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentData(bench, 0xB0), (CCSent{{8, 2, 0}, {30, 2, 127}}));
}
#endif

// 7-bit: the outputs step at the message's sample and hold across blocks.
// 14-bit: a pair switches at its LSB, even one in a later block; an LSB
// without its MSB changes nothing.
TEST(CCExtractor, HoldsTheLatestValueFromItsSample)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDICCExtractor);
    bench.addMIDI(0, 30, 0xBF, 10, 127);  // channel 16 counts
    bench.addMIDI(0, 40, 0xB0, 11, 0);
    bench.addMIDI(0, 40, 0x90, 60, 100);  // not a control change
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(MIDICCExtractor::Number)[29], 0.0);
    EXPECT_EQ(bench.output(MIDICCExtractor::Number)[30], 10.0);
    EXPECT_EQ(bench.output(MIDICCExtractor::Value)[30], 1.0);
    // Sample 100 lies in the second block, which got no messages, so it shows the held state.
    // Controller 11 also shows that the note-on at the same sample was ignored.
    EXPECT_EQ(bench.output(MIDICCExtractor::Number)[100], 11.0);
    EXPECT_EQ(bench.output(MIDICCExtractor::Value)[100], 0.0);

    test::ModuleBench wide(44100, 64);
    wide.load(new MIDICCExtractor);
    wide.setParameter(MIDICCExtractor::FourteenBit, 1);
    wide.addMIDI(0, 5, 0xB0, 7, 64);
    wide.addMIDI(0, 6, 0xB0, 39, 0);
    wide.addMIDI(0, 20, 0xB0, 40, 5);  // no MSB 8 pending
    wide.addMIDI(0, 63, 0xB0, 2, 127);
    wide.addMIDI(0, 70, 0xB0, 34, 127);  // completes the MSB of the last block
    wide.runBlocks(2);
    EXPECT_EQ(wide.output(MIDICCExtractor::Number)[5], 0.0);
    EXPECT_EQ(wide.output(MIDICCExtractor::Number)[6], 7.0);
    // 64 * 128 + 0 = 8192 out of 16383. The expected value is converted to Sample so that it is
    // rounded like the stored output and can be compared exactly.
    EXPECT_EQ(wide.output(MIDICCExtractor::Value)[6], Sample(8192.0 / 16383.0));
    // The stray LSB at sample 20 (controller 40 = 8 + 32) must leave the pair from sample 6 in
    // place.
    EXPECT_EQ(wide.output(MIDICCExtractor::Value)[30], Sample(8192.0 / 16383.0));
    EXPECT_EQ(wide.output(MIDICCExtractor::Number)[70], 2.0);
    EXPECT_EQ(wide.output(MIDICCExtractor::Value)[70], 1.0);
    EXPECT_EQ(wide.processingAllocations(), 0u);
}

TEST(CCExtractorMulti, WritesConnectedOutputs)
{
    test::ModuleBench bench(44100, 64);
    MIDICCExtractorMulti& multi = bench.load(new MIDICCExtractorMulti);
    multi.channelConnectionOperation(Nodlet::Outputs, 3, Nodlet::Connect);
    bench.addMIDI(0, 0, 0xB0, 3, 64);
    bench.addMIDI(0, 0, 0xB0, 4, 127);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(3)[0], Sample(64.0 / 127.0));
    EXPECT_EQ(bench.output(3)[63], Sample(64.0 / 127.0));
    EXPECT_EQ(bench.output(4)[10], 0.0);
    // Messages for an unconnected output are still remembered. Controller 4 arrived in the first
    // block, and once connected its output shows 127 / 127 = 1.0 from sample 64, the first of the
    // next block, without a new message.
    multi.channelConnectionOperation(Nodlet::Outputs, 4, Nodlet::Connect);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(4)[64], 1.0) << "the value stored while unconnected";
}

#ifdef NODLET_DISCRETE
// The discrete form pairs MSB and LSB only at the same offset, where the signal form also accepts
// a later LSB. Of the four messages only the two at sample 9 combine, to 64 * 128 + 1 = 8193, and
// give one event on each output.
TEST(CCExtractor, DiscreteTwinsSendOneEventPerMessage)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDICCExtractor(1));
    bench.setParameter(MIDICCExtractor::FourteenBit, 1);
    bench.addMIDI(0, 5, 0xB0, 7, 64);
    bench.addMIDI(0, 6, 0xB0, 39, 0);  // a sample apart: nothing
    bench.addMIDI(0, 9, 0xB0, 7, 64);
    bench.addMIDI(0, 9, 0xB0, 39, 1);
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(MIDICCExtractor::Number).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(MIDICCExtractor::Number)[0].offset, 9u);
    EXPECT_EQ(bench.discreteOutput(MIDICCExtractor::Number)[0].value, 7.0);
    EXPECT_EQ(bench.discreteOutput(MIDICCExtractor::Value)[0].value, 8193.0 / 16383.0);

    test::ModuleBench multi(44100, 64);
    multi.load(new MIDICCExtractorMulti(1));
    // Messages on different channels feed the same output. Both lie at sample 12, and each keeps
    // its own event in order of arrival, where a signal could show only one value for that sample.
    multi.addMIDI(0, 12, 0xB2, 4, 127);
    multi.addMIDI(0, 12, 0xB0, 4, 0);
    multi.runBlocks(1);
    ASSERT_EQ(multi.discreteOutput(4).size(), 2u);
    EXPECT_EQ(multi.discreteOutput(4)[0].value, 1.0);
    EXPECT_EQ(multi.discreteOutput(4)[1].value, 0.0);
    EXPECT_EQ(multi.discreteOutput(4)[1].offset, 12u);
}
#endif

} // namespace
} // namespace tarvik
