#include "modules/matrix/MIDIMatrix2.h"

#include "model/events/EventOverflow.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvik {
namespace midi_matrix_test {

using test::ModuleBench;

struct Expected {
    uint8_t status, data1, data2;
    int32_t offset;
};

void expectEvents(const std::vector<MIDIEvent>& events, const std::vector<Expected>& expected)
{
    ASSERT_EQ(events.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(events[k].status, expected[k].status);
        EXPECT_EQ(events[k].data1, expected[k].data1);
        EXPECT_EQ(events[k].data2, expected[k].data2);
        EXPECT_EQ(events[k].offset, expected[k].offset);
    }
}

TEST(MIDIMatrix, RoutedOutputsCarryTheInputsEventsUnchangedInInputOrder)
{
    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    EXPECT_EQ(m.getNumInputs(SignalMIDI), 8u);
    EXPECT_EQ(m.getNumInputs(SignalSample), 0u);
    EXPECT_FALSE(m.hasFlags(Nodlet::FlagStepByStep));
    EXPECT_EQ(m.closeNotesId(), 64);
    MIDIEvent full;
    full.status = 0x93;
    full.data1 = 61;
    full.data2 = 99;
    full.data3 = 7;
    full.hostTime = 123456;
    full.cents = 12.5f;
    full.passThrough64 = 0xDEADBEEFull;
    full.passThrough32 = 42;
    bench.addMIDI(0, 10, full);
    bench.addMIDI(0, 30, 0xB0, 7, 100);
    bench.addMIDI(1, 5, 0x90, 40, 90);
    bench.setParameter(0 * 8 + 3, 1);
    bench.setParameter(0 * 8 + 2, 1);
    bench.setParameter(1 * 8 + 2, 1);
    bench.runBlocks(1);

    const std::vector<MIDIEvent>& out3 = bench.midiOutput(3);
    ASSERT_EQ(out3.size(), 2u);
    EXPECT_EQ(out3[0].data3, 7);
    EXPECT_EQ(out3[0].hostTime, 123456u);
    EXPECT_EQ(out3[0].cents, 12.5f);
    EXPECT_EQ(out3[0].passThrough64, 0xDEADBEEFull);
    EXPECT_EQ(out3[0].passThrough32, 42u);
    expectEvents(out3, {{0x93, 61, 99, 10}, {0xB0, 7, 100, 30}});
    // Not sorted: input 0's events, then input 1's.
    expectEvents(bench.midiOutput(2), {{0x93, 61, 99, 10}, {0xB0, 7, 100, 30}, {0x90, 40, 90, 5}});
    for (size_t port : {0u, 1u, 4u, 7u})
        EXPECT_TRUE(bench.midiOutput(port).empty()) << port;
}

// Every input full and routed to one output: the output takes what a list
// downstream holds, the rest is dropped and counted, and nothing allocates;
// so do the pedal releases of crosspoints switched off over a full output.
TEST(MIDIMatrix, FullInputsIntoOneOutputNeitherAllocateNorGrow)
{
    ModuleBench bench(48000, 64);
    bench.load(new MIDIMatrix());
    bench.setParameter(65, 1);  // close the sustain pedal
    for (size_t in = 0; in < 8; ++in) {
        bench.setParameter(int(in * 8), 1);
        for (size_t k = 0; k < kEventListCapacity; ++k)
            bench.addMIDI(in, k / 4, uint8_t(0xB0 | (k % 16)), k % 2 ? 64 : 7, 127);
    }
    EventOverflow::take();
    bench.runBlocks(1);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    // What the output's room held, at least a list's; the rest counted.
    const size_t kept = bench.midiOutput(0).size();
    EXPECT_GE(kept, kEventListCapacity);
    EXPECT_LT(kept, 8 * kEventListCapacity);
    EXPECT_EQ(EventOverflow::take(), 8 * kEventListCapacity - kept);

    for (size_t in = 0; in < 8; ++in) {
        bench.setParameter(int(in * 8), 0);
        for (size_t k = 0; k < kEventListCapacity; ++k)
            bench.addMIDI(in, 64 + k / 4, 0xB0, 7, 1);
    }
    bench.setParameter(0, 1);
    bench.runBlocks(1);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    // Input 0's list and the seven crosspoints' eight pedal releases each,
    // past what the output holds.
    EXPECT_EQ(EventOverflow::take(), kEventListCapacity + 7 * 8 - std::min(kept, kEventListCapacity + 7 * 8));
}

// Notes held through a crosspoint that is switched off are closed in the
// next block, at offset 0, once per note and cents, only with the switch on.
TEST(MIDIMatrix, SwitchingOffClosesHeldNotesWhenAsked)
{
    for (bool close : {true, false}) {
        SCOPED_TRACE(close);
        ModuleBench bench(44100, 64);
        MIDIMatrix& m = bench.load(new MIDIMatrix());
        bench.setParameter(m.closeNotesId(), close ? 1 : 0);
        bench.setParameter(1 * 8 + 4, 1);
        bench.addMIDI(1, 3, 0x91, 60, 100);
        bench.addMIDI(1, 4, 0x91, 60, 80);   // the same note again: held once
        bench.addMIDI(1, 5, 0x91, 64, 80);
        bench.addMIDI(1, 6, 0x81, 64, 0);    // released before the switch
        bench.addMIDI(1, 100, 0x81, 60, 0);  // after the switch: not passed
        bench.runBlocks(1);
        bench.setParameter(1 * 8 + 4, 0);
        bench.runBlocks(2);
        std::vector<Expected> expected = {{0x91, 60, 100, 3}, {0x91, 60, 80, 4}, {0x91, 64, 80, 5}, {0x81, 64, 0, 6}};
        if (close)
            expected.push_back({0x91, 60, 0, 64});
        expectEvents(bench.midiOutput(4), expected);
    }
}

TEST(MIDIMatrix, NotesHeldWhileClosingWasOffAreNeverClosed)
{
    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    bench.setParameter(m.closeNotesId(), 1);
    bench.setParameter(0, 1);
    bench.addMIDI(0, 3, 0x90, 60, 100);
    bench.runBlocks(1);
    bench.setParameter(m.closeNotesId(), 0);
    bench.setParameter(m.closeNotesId(), 1);
    bench.runBlocks(1);
    bench.setParameter(0, 0);
    bench.runBlocks(1);
    expectEvents(bench.midiOutput(0), {{0x90, 60, 100, 3}});
}

// The pedal release follows the note-offs; a release received before the
// switch leaves nothing to close.
TEST(MIDIMatrix, SwitchingOffReleasesThePedalsThatWentDown)
{
    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    bench.setParameter(m.closeNotesId(), 1);
    bench.setParameter(m.closeSustainId(), 1);
    bench.setParameter(0, 1);
    bench.addMIDI(0, 1, 0xB0, 64, 127);
    bench.addMIDI(0, 2, 0xB3, 64, 100);
    bench.addMIDI(0, 3, 0xB3, 64, 10);
    bench.addMIDI(0, 4, 0x90, 60, 100);
    bench.runBlocks(1);
    bench.setParameter(0, 0);
    bench.runBlocks(1);
    expectEvents(bench.midiOutput(0), {{0xB0, 64, 127, 1},
                                       {0xB3, 64, 100, 2},
                                       {0xB3, 64, 10, 3},
                                       {0x90, 60, 100, 4},
                                       {0x90, 60, 0, 64},
                                       {0xB0, 64, 0, 64}});
}

// With only "Close MIDI Notes" on, the sized matrices keep track of the
// pedal, so turning "Close Sustain Pedal" on later still releases it; the
// fixed matrix does not.
TEST(MIDIMatrix, SizedMatricesTrackThePedalForClosingNotes)
{
    for (bool sized : {true, false}) {
        SCOPED_TRACE(sized);
        ModuleBench bench(44100, 64);
        MIDIMatrix2& m = sized ? bench.load(new MIDIMatrix2(16)) : bench.load<MIDIMatrix2>(new MIDIMatrix());
        EXPECT_EQ(m.getTypeId(), sized ? "com.tarvik.MIDIMatrix2_16" : "com.tarvik.MIDIMatrix");
        bench.setParameter(m.closeNotesId(), 1);
        bench.setParameter(5, 1);
        bench.addMIDI(0, 1, 0xB2, 64, 127);
        bench.runBlocks(1);
        bench.setParameter(m.closeSustainId(), 1);
        bench.setParameter(5, 0);
        bench.runBlocks(1);
        std::vector<Expected> expected = {{0xB2, 64, 127, 1}};
        if (sized)
            expected.push_back({0xB2, 64, 0, 64});
        expectEvents(bench.midiOutput(5), expected);
    }
}

TEST(MIDIMatrix, ApplyingEveryParameterClosesNothing)
{
    ModuleBench bench(44100, 64);
    MIDIMatrix& m = bench.load(new MIDIMatrix());
    bench.setParameter(m.closeNotesId(), 1);
    bench.setParameter(9, 1);
    bench.addMIDI(1, 1, 0x90, 60, 100);
    bench.runBlocks(1);
    // The value changes without its announcement, then everything is applied.
    m.setParameterBool(m.getParameter(9), false);
    m.parameterChanged(Nodlet::AllParameters, nullptr);
    bench.runBlocks(1);
    expectEvents(bench.midiOutput(1), {{0x90, 60, 100, 1}});
}

} // namespace midi_matrix_test
} // namespace tarvik
