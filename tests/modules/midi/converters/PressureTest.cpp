/*
 * Checks how note aftertouch and channel pressure are turned into MIDI messages and back. The
 * creators are given their inputs for one block and judged by the rows sentMessages collects; the
 * extractors are given queued messages and judged by their outputs at chosen samples. Inputs have
 * to be set before the block is run.
 */
#include "modules/midi/converters/Pressure.h"

#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using PressureSent = test::SentMessages;

// Aftertouch per note: a value goes out once per note while it stays; the
// note input is clamped into the table; scaled values past 0..127 send
// nothing even on a trigger.
TEST(AftertouchCreator, SendsChangesPerNote)
{
    struct Case {
        const char* what;
        int discrete;
        std::vector<Sample> notes;
        Sample value, trigger;
        PressureSent sent;
    };
    // 0.5 x 127 = 63.5 is sent as 64. In these rows a note counts as being at 0 from the start, so
    // a constant 0 sends nothing. -0.01 scales to -1.27 and still counts as 0, while -0.02, at
    // -2.54, is out of range. The held trigger of the -0.01 row sends twice and then meets the
    // cap.
    const std::vector<Case> cases = {
        {"constant 0.5", 0, {60}, 0.5, 0, {{0, 0xA0, 60, 64}}},
        {"constant 0", 0, {60}, 0.0, 0, {}},
        {"two notes", 0, {60, 61, 60, 61}, 1.0, 0, {{0, 0xA0, 60, 127}, {1, 0xA0, 61, 127}}},
        {"note clamped", 0, {300, -5}, 0.5, 0, {{0, 0xA0, 127, 64}, {1, 0xA0, 0, 64}}},
        {"-0.01 is 0", 0, {60}, -0.01, 1, {{0, 0xA0, 60, 0}, {1, 0xA0, 60, 0}}},
        {"1.01 nothing", 0, {60}, 1.01, 1, {}},
        {"-0.02 nothing", 0, {60}, -0.02, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);  // cap 2
        bench.load(new MIDIAftertouchCreator(c.discrete));
        std::vector<Sample> notes(64);
        // A short list repeats over the block, so 60 and 61 alternate for all 64 samples, yet each
        // sends once.
        for (size_t i = 0; i < 64; ++i)
            notes[i] = c.notes[i % c.notes.size()];
        bench.setInput(MIDIAftertouchCreator::Note, notes);
        bench.setInputConstant(MIDIAftertouchCreator::Value, c.value);
        bench.setInputConstant(MIDIAftertouchCreator::Trigger, c.trigger);
        bench.runBlocks(1);
        EXPECT_EQ(test::sentMessages(bench), c.sent);
    }
}

TEST(ChannelPressureCreator, TriggerSendsUpToTheCap)
{
    test::ModuleBench bench(44100, 512);
    bench.load(new MIDIChannelPressureCreator);
    bench.setInputConstant(MIDIChannelPressureCreator::Value, 0.5);
    bench.setInputConstant(MIDIChannelPressureCreator::Trigger, 1.0);
    bench.runBlocks(1);
    const PressureSent sent = test::sentMessages(bench);
    // Exactly 13 messages go out, on samples 0 to 12, though the trigger stays at 1.0 for all 512.
    ASSERT_EQ(sent.size(), 13u);
    EXPECT_EQ(sent.front(), (std::vector<int>{0, 0xD0, 64, 0}));
    EXPECT_EQ(sent.back(), (std::vector<int>{12, 0xD0, 64, 0}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(PressureExtractors, ValuesOfAnyChannel)
{
    test::ModuleBench after(44100, 64);
    after.load(new MIDIAftertouchExtractor);
    after.addMIDI(0, 5, 0xA5, 60, 127);
    after.addMIDI(0, 9, 0xD0, 10);  // channel pressure: not for it
    after.runBlocks(1);
    EXPECT_EQ(after.output(MIDIAftertouchExtractor::Note)[4], 0.0);
    EXPECT_EQ(after.output(MIDIAftertouchExtractor::Note)[5], 60.0);
    EXPECT_EQ(after.output(MIDIAftertouchExtractor::Value)[63], 1.0);

    test::ModuleBench pressure(44100, 64);
    pressure.load(new MIDIChannelPressureExtractor);
    pressure.addMIDI(0, 3, 0xDA, 64);
    pressure.runBlocks(2);
    EXPECT_EQ(pressure.output(0)[2], 0.0);
    // Sample 100 is in the second block, where no message arrives, so the value must be held.
    EXPECT_EQ(pressure.output(0)[100], Sample(64.0 / 127.0));
}

#ifdef NODLET_DISCRETE
TEST(AftertouchCreator, DiscreteTwinSendsTheFirstZero)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIAftertouchCreator(1));
    bench.addDiscrete(MIDIAftertouchCreator::Note, 2, 60);
    bench.addDiscrete(MIDIAftertouchCreator::Value, 2, 0.0);
    // The zero at 2 is the first value for note 60 and goes out; the one at 9 repeats it and does
    // not.
    bench.addDiscrete(MIDIAftertouchCreator::Value, 9, 0.0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentMessages(bench), (PressureSent{{2, 0xA0, 60, 0}}));

    test::ModuleBench extract(44100, 64);
    extract.load(new MIDIAftertouchExtractor(1));
    extract.addMIDI(0, 4, 0xA0, 61, 0);
    extract.runBlocks(1);
    ASSERT_EQ(extract.discreteOutput(0).size(), 1u);
    EXPECT_EQ(extract.discreteOutput(0)[0].value, 61.0);
    EXPECT_EQ(extract.discreteOutput(1)[0].value, 0.0);
    EXPECT_EQ(extract.discreteOutput(1)[0].offset, 4u);
}
#endif

} // namespace
} // namespace tarvik
