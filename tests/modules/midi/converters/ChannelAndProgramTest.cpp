/*
 * Drives the channel remapper, the channel and program extractors and the program change creator
 * through a test bench: signals and MIDI are laid on absolute sample positions first, then whole
 * blocks run, then the outputs are read. Inputs have to be set before runBlocks, because the run
 * is what consumes them. The remapper is checked by status bytes and record fields, the extractors
 * by output samples around an event, and the creator by a table of input steps with the messages
 * they should send. A discrete build adds a creator fed by events instead of signals.
 */
#include "modules/midi/converters/ChannelAndProgram.h"

#include "modules/midi/converters/SentMessages.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using ProgramSent = test::SentMessages;

// Channel messages take the pin's channel at their sample, held within
// 0..15; system messages pass unchanged; the rest of the record is kept.
TEST(BasicChannelRemapper, MovesChannelMessagesOnly)
{
    test::ModuleBench bench(44100, 128);
    bench.load(new MIDIBasicChannelRemapper);
    std::vector<Sample> channel(128, 2.0);
    for (size_t i = 100; i < 128; ++i)
        channel[i] = 5.0;
    // These three samples try the conversion to a channel: 9.7 truncates to 9 and turns 0x93 into
    // 0x99, 16.0 is held at 15 and gives 0x9F, and -3.0 is held at 0 and gives 0xB0.
    channel[10] = 9.7;
    channel[20] = 16.0;
    channel[30] = -3.0;
    bench.setInput(MIDIBasicChannelRemapper::Channel, channel);
    MIDIEvent kept;
    kept.status = 0x93;
    kept.data1 = 60;
    kept.data2 = 100;
    kept.data3 = 7;
    kept.hostTime = 123456789;
    kept.cents = 12.5f;
    kept.passThrough64 = 0xDEADBEEFCAFEull;
    kept.passThrough32 = 77;
    bench.addMIDI(0, 10, kept);
    bench.addMIDI(0, 20, 0x90, 60, 100);
    bench.addMIDI(0, 30, 0xB4, 7, 1);
    bench.addMIDI(0, 40, 0xF8, 0);
    // The pin steps from 2 to 5 between samples 99 and 100, so the results 0x82 and 0x85 show that
    // the channel is read at the event's own sample and not once a block.
    bench.addMIDI(0, 99, 0x80, 60, 0);
    bench.addMIDI(0, 100, 0x80, 61, 0);
    bench.runBlocks(1);
    const std::vector<MIDIEvent>& out = bench.midiOutput(0);
    std::vector<int> statuses;
    for (const MIDIEvent& e : out)
        statuses.push_back(e.status);
    EXPECT_EQ(statuses, (std::vector<int>{0x99, 0x9F, 0xB0, 0xF8, 0x82, 0x85}));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].data3, 7);
    EXPECT_EQ(out[0].hostTime, 123456789u);
    EXPECT_EQ(out[0].cents, 12.5f);
    EXPECT_EQ(out[0].passThrough64, 0xDEADBEEFCAFEull);
    EXPECT_EQ(out[0].passThrough32, 77u);
}

TEST(ChannelAndProgramExtractors, HoldTheirValues)
{
    test::ModuleBench channel(44100, 512);
    channel.load(new MIDIChannelExtractor);
    channel.addMIDI(0, 10, 0x93, 60, 1);
    channel.addMIDI(0, 300, 0xC6, 1);
    // Two blocks of 512 samples run so that sample 700 lies in the second one, where the 6 from
    // sample 300 must still hold.
    channel.runBlocks(2);
    EXPECT_EQ(channel.output(0)[9], 0.0);
    EXPECT_EQ(channel.output(0)[10], 3.0);
    EXPECT_EQ(channel.output(0)[299], 3.0);
    EXPECT_EQ(channel.output(0)[300], 6.0);
    EXPECT_EQ(channel.output(0)[700], 6.0);

    test::ModuleBench program(44100, 64);
    program.load(new MIDIProgramChangeExtractor);
    program.addMIDI(0, 0, 0xCF, 5);
    // A control change must leave the held program alone: the output is still 5 at sample 63, not
    // 7 or 9.
    program.addMIDI(0, 9, 0xB0, 7, 9);
    program.runBlocks(1);
    EXPECT_EQ(program.output(0)[0], 5.0);
    EXPECT_EQ(program.output(0)[63], 5.0);
}

TEST(ProgramChangeCreator, AutoDetectTriggersAndSevenBits)
{
    struct Case {
        const char* what;
        bool autoDetect;
        // Each pair fills from its sample to the end and later pairs overwrite earlier ones, so
        // they must stand in ascending order. {3, 1.0}, {6, 0} means 1.0 on samples 3 to 5.
        std::vector<std::pair<size_t, Sample>> program, trigger;  // from sample on
        ProgramSent sent;
    };
    const std::vector<Case> cases = {
        {"constant 5", true, {{0, 5}}, {}, {{0, 5, 0}}},
        {"5 then 6", true, {{0, 5}, {40, 6}}, {}, {{0, 5, 0}, {40, 6, 0}}},
        {"held trigger", false, {{0, 5}}, {{3, 1.0}, {6, 0}}, {{3, 5, 0}, {4, 5, 0}, {5, 5, 0}}},
        {"0.99 and 2.0", false, {{0, 5}}, {{3, 0.99}, {4, 2.0}, {5, 1.5}, {6, 0}}, {{5, 5, 0}}},
        {"200 keeps 7 bits", true, {{0, 200}}, {}, {{0, 200 & 0x7F, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(44100, 64);
        bench.load(new MIDIProgramChangeCreator);
        bench.setParameter(MIDIProgramChangeCreator::AutoDetect, c.autoDetect ? 1 : 0);
        std::vector<Sample> program(64, 0.0), trigger(64, 0.0);
        for (const auto& [from, v] : c.program)
            std::fill(program.begin() + long(from), program.end(), v);
        for (const auto& [from, v] : c.trigger)
            std::fill(trigger.begin() + long(from), trigger.end(), v);
        bench.setInput(MIDIProgramChangeCreator::Program, program);
        bench.setInput(MIDIProgramChangeCreator::Trigger, trigger);
        bench.runBlocks(1);
        // The sent triples are sample, first data byte, second data byte. With auto-detect off,
        // 1.0 and 1.5 fire while 0.99 and 2.0 do not, and a held trigger sends again on each
        // sample. Program 200 goes out as 72.
        EXPECT_EQ(test::sentData(bench, 0xC0), c.sent);
    }
}

#ifdef NODLET_DISCRETE
// The trigger at 2 finds no program and sends nothing. Program 12 at 8 sends by itself, and the
// trigger at 20 repeats the held 12.
TEST(ProgramChangeCreator, DiscreteTwinWaitsForAProgram)
{
    test::ModuleBench bench(44100, 64);
    bench.load(new MIDIProgramChangeCreator(1));
    bench.addDiscrete(MIDIProgramChangeCreator::Trigger, 2, 1.0);
    bench.addDiscrete(MIDIProgramChangeCreator::Program, 8, 12);
    bench.addDiscrete(MIDIProgramChangeCreator::Trigger, 20, 1.0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentData(bench, 0xC0), (ProgramSent{{8, 12, 0}, {20, 12, 0}}));
}
#endif

} // namespace
} // namespace tarvik
