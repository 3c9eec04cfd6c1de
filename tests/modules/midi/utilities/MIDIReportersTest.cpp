#include "modules/midi/utilities/MIDIReporters.h"

#include "model/events/EventOverflow.h"
#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::midi_reporters_test {

using Sent = std::vector<std::vector<int>>;

// The value of a sample output at each of the given positions.
std::vector<double> valuesAt(const test::ModuleBench& bench, size_t pin, const std::vector<size_t>& at)
{
    std::vector<double> values;
    for (size_t i : at)
        values.push_back(double(bench.output(pin).at(i)));
    return values;
}

void feedVoices(test::ModuleBench& bench)
{
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.addMIDI(0, 20, 0x90, 64, 100);
    bench.addMIDI(0, 30, 0x91, 60, 100);
    bench.addMIDI(0, 40, 0x90, 60, 90);  // already held
    bench.addMIDI(0, 45, 0xE0, 0, 64);   // pitch bend: not counted
    bench.addMIDI(0, 50, 0x80, 60, 0);
    bench.addMIDI(0, 55, 0x80, 70, 0);   // not held
    bench.addMIDI(0, 60, 0xB1, 123, 0);  // all notes off on channel 2
}

// Notes are counted over channels by (channel, note); the count steps at
// the sample of the event that changes it and holds over blocks; the MIDI
// stream passes unchanged.
TEST(MIDIVoiceCounter, CountsHeldNotesSampleExact)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIVoiceCounter(0));
    feedVoices(bench);
    bench.runBlocks(2);
    EXPECT_EQ(valuesAt(bench, 0, {0, 9, 10, 19, 20, 30, 49, 50, 59, 60, 127}),
              (std::vector<double>{0, 0, 1, 1, 2, 3, 3, 2, 2, 1, 1}));
    ASSERT_EQ(bench.midiOutput(0).size(), 8u);
    EXPECT_EQ(bench.midiOutput(0)[6].data1, 70);
}

// A release with another cents offset is another note: it stays counted.
TEST(MIDIVoiceCounter, CentsOffsetIsPartOfTheNote)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIVoiceCounter(0));
    MIDIEvent on;
    on.status = 0x90;
    on.data1 = 60;
    on.data2 = 100;
    on.cents = 0.5f;
    bench.addMIDI(0, 5, on);
    bench.addMIDI(0, 9, 0x80, 60, 0);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0).back(), Sample(1));
}

#ifdef NODLET_DISCRETE
// The twin reports after every note or all-notes event, changed or not,
// and nothing for other messages.
TEST(MIDIVoiceCounter, TwinReportsEachNoteEvent)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIVoiceCounter(1));
    feedVoices(bench);
    bench.runBlocks(1);
    std::vector<std::vector<double>> events;
    for (const DiscreteEvent& e : bench.discreteOutput(0))
        events.push_back({double(e.offset), e.value});
    EXPECT_EQ(events, (std::vector<std::vector<double>>{
                          {10, 1}, {20, 2}, {30, 3}, {40, 3}, {50, 2}, {55, 2}, {60, 1}}));
}
#endif

// Samples between the last two channel messages, across blocks; a clock
// changes nothing; before the second message after a start the output is
// 0, and a stop and start begin again.
TEST(MIDITimeDelta, MeasuresBetweenChannelMessages)
{
    for (int discrete : {0, 1}) {
#ifndef NODLET_DISCRETE
        if (discrete)
            continue;
#endif
        SCOPED_TRACE(discrete);
        test::ModuleBench bench(48000, 256);
        auto& delta = bench.load(new MIDITimeDelta(discrete));
        bench.addMIDI(0, 10, 0x90, 60, 100);
        bench.addMIDI(0, 110, 0x80, 60, 0);
        bench.addMIDI(0, 200, 0xF8, 0, 0);
        bench.addMIDI(0, 256 + 30, 0xB0, 1, 2);
        bench.runBlocks(2);
        if (!discrete) {
            EXPECT_EQ(valuesAt(bench, 0, {0, 109, 110, 285, 286, 511}), (std::vector<double>{0, 0, 100, 100, 176, 176}));
        }
#ifdef NODLET_DISCRETE
        if (discrete) {
            ASSERT_EQ(bench.discreteOutput(0).size(), 2u);
            EXPECT_EQ(bench.discreteOutput(0)[0].offset, 110u);
            EXPECT_EQ(bench.discreteOutput(0)[0].value, 100.0);
            EXPECT_EQ(bench.discreteOutput(0)[1].offset, 286u);
            EXPECT_EQ(bench.discreteOutput(0)[1].value, 176.0);
        }
#endif
        delta.stop();
        delta.start();
        bench.clearOutputs();
        bench.addMIDI(0, 512 + 5, 0x90, 1, 1);
        bench.addMIDI(0, 512 + 25, 0x90, 2, 1);
        bench.runBlocks(1);
        if (!discrete) {
            EXPECT_EQ(valuesAt(bench, 0, {0, 24, 25}), (std::vector<double>{0, 0, 20}));
        }
#ifdef NODLET_DISCRETE
        if (discrete) {
            ASSERT_EQ(bench.discreteOutput(0).size(), 1u);
            EXPECT_EQ(bench.discreteOutput(0)[0].value, 20.0);
        }
#endif
    }
}

// One 1.0 per sample that holds events (system messages included); the twin
// writes one event per message.
TEST(MIDIActivity, TriggersAtEventSamples)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIActivity(0));
    bench.addMIDI(0, 0, 0x90, 60, 1);
    bench.addMIDI(0, 0, 0xF8, 0, 0);
    bench.addMIDI(0, 5, 0xC0, 3, 0);
    bench.runBlocks(2);
    std::vector<size_t> ones;
    for (size_t i = 0; i < bench.output(0).size(); ++i)
        if (bench.output(0)[i] != Sample(0)) {
            EXPECT_EQ(bench.output(0)[i], Sample(1));
            ones.push_back(i);
        }
    EXPECT_EQ(ones, (std::vector<size_t>{0, 5}));
    EXPECT_EQ(bench.midiOutput(0).size(), 3u);
#ifdef NODLET_DISCRETE
    test::ModuleBench twin(48000, 64);
    twin.load(new MIDIActivity(1));
    twin.addMIDI(0, 0, 0x90, 60, 1);
    twin.addMIDI(0, 0, 0xF8, 0, 0);
    twin.addMIDI(0, 5, 0xC0, 3, 0);
    twin.runBlocks(1);
    ASSERT_EQ(twin.discreteOutput(0).size(), 3u);
    EXPECT_EQ(twin.discreteOutput(0)[2].offset, 5u);
    EXPECT_EQ(twin.discreteOutput(0)[2].value, 1.0);
#endif
}

// A trigger truncating to 1 releases every held note at its sample, after
// the events passed at that sample, channel by channel, ascending notes.
// Events and triggers are taken in time order: a note started after the
// trigger stays held for the next one.
TEST(MIDINoteCloser, ReleasesHeldNotesAtTheTrigger)
{
    struct Case {
        const char* what;
        Sample trigger;
        Sent sent;
    };
    const std::vector<Case> cases = {
        {"1.0", 1.0,
         {{0, 0x90, 64, 100}, {5, 0x90, 60, 100}, {20, 0x91, 1, 1}, {20, 0x90, 60, 0}, {20, 0x90, 64, 0},
          {20, 0x91, 1, 0}, {30, 0x90, 70, 100}}},
        {"1.99", 1.99,
         {{0, 0x90, 64, 100}, {5, 0x90, 60, 100}, {20, 0x91, 1, 1}, {20, 0x90, 60, 0}, {20, 0x90, 64, 0},
          {20, 0x91, 1, 0}, {30, 0x90, 70, 100}}},
        {"0.99", 0.99, {{0, 0x90, 64, 100}, {5, 0x90, 60, 100}, {20, 0x91, 1, 1}, {30, 0x90, 70, 100}}},
        {"2.0", 2.0, {{0, 0x90, 64, 100}, {5, 0x90, 60, 100}, {20, 0x91, 1, 1}, {30, 0x90, 70, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModuleBench bench(48000, 64);
        auto& closer = bench.load(new MIDINoteCloser(0));
        std::vector<Sample> trigger(64, 0);
        trigger[20] = c.trigger;
        bench.setInput(0, trigger);
        bench.addMIDI(0, 0, 0x90, 64, 100);
        bench.addMIDI(0, 5, 0x90, 60, 100);
        bench.addMIDI(0, 20, 0x91, 1, 1);
        bench.addMIDI(0, 30, 0x90, 70, 100);
        bench.runBlocks(1);
        EXPECT_EQ(test::sentOn(bench, 0), c.sent);
        EXPECT_EQ(closer.heldNotes(), c.trigger == Sample(2.0) || c.trigger < Sample(1) ? 4u : 1u);
    }
}

// A trigger held high fires on every sample: each note is ended at the
// sample it starts, in this block and the next, so none is left sounding.
TEST(MIDINoteCloser, TriggerHeldHighLeavesNothingSounding)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDINoteCloser(0));
    bench.setInputConstant(0, 1.0);
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.addMIDI(0, 70, 0x92, 61, 100);
    bench.runBlocks(2);
    EXPECT_EQ(test::sentOn(bench, 0),
              (Sent{{10, 0x90, 60, 100}, {10, 0x90, 60, 0}, {70, 0x92, 61, 100}, {70, 0x92, 61, 0}}));
}

#ifdef NODLET_DISCRETE
// The twin fires on events of value exactly 1.0, in time order with the
// MIDI it passes.
TEST(MIDINoteCloser, TwinFiresOnEventsOfOne)
{
    test::ModuleBench bench(48000, 64);
    auto& closer = bench.load(new MIDINoteCloser(1));
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.addMIDI(0, 40, 0x90, 62, 100);
    bench.addDiscrete(0, 10, 1.5);
    bench.addDiscrete(0, 20, 1.0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{0, 0x90, 60, 100}, {20, 0x90, 60, 0}, {40, 0x90, 62, 100}}));
    EXPECT_EQ(closer.heldNotes(), 1u);
}
#endif

// A full block of notes closed at its last sample: the endings that do not
// fit into the output are dropped and counted, and nothing is allocated.
TEST(MIDINoteCloser, EndingsPastAFullOutputAreDropped)
{
    for (int discrete : {0, 1}) {
#ifndef NODLET_DISCRETE
        if (discrete)
            continue;
#endif
        SCOPED_TRACE(discrete);
        test::ModuleBench bench(48000, 64);
        auto& closer = bench.load(new MIDINoteCloser(discrete));
        for (int k = 0; k < int(kEventListCapacity); ++k)
            bench.addMIDI(0, uint64_t(k % 63), uint8_t(0x90 | (k % 16)), uint8_t(20 + k / 16), 100);
#ifdef NODLET_DISCRETE
        if (discrete)
            bench.addDiscrete(0, 63, 1.0);
#endif
        if (!discrete) {
            std::vector<Sample> trigger(64, 0);
            trigger[63] = 1;
            bench.setInput(0, trigger);
        }
        EventOverflow::take();
        bench.runBlocks(1);
        EXPECT_EQ(bench.processingAllocations(), 0u);
        EXPECT_EQ(bench.midiOutput(0).size(), kEventListCapacity);
        EXPECT_EQ(EventOverflow::take(), kEventListCapacity);
        EXPECT_EQ(closer.heldNotes(), 0u);
    }
}

} // namespace tarvik::midi_reporters_test
