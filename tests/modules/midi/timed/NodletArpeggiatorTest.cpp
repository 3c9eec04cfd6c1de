#include "modules/midi/timed/NodletArpeggiator.h"

#include "modules/midi/timed/TimedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace arpeggiator_test {

using test::MessageRows;
using test::ModuleBench;
using test::messageRows;
using test::notesOfKind;

// Timed, 120 bpm, 44.1 kHz, "1/4", gate ratio 0.1: each note sounds 19845
// samples and the first starts at its note-on's offset.
TEST(NodletArpeggiator, TimedNotesLastTheirShareOfTheStep)
{
    ModuleBench bench(44100, 256);
    bench.load(new NodletArpeggiator);
    bench.setParameter(NodletArpeggiator::Duration, 0);
    bench.addMIDI(0, 1000, 0x91, 60, 100);
    bench.addMIDI(0, 1000, 0x91, 64, 100);
    bench.runBlocks(400);
    const std::vector<MIDIEvent> ons = notesOfKind(bench.midiOutput(0), 0x90);
    const std::vector<MIDIEvent> offs = notesOfKind(bench.midiOutput(0), 0x80);
    ASSERT_GE(ons.size(), 4u);
    EXPECT_EQ(ons[0].offset, 1000);
    EXPECT_EQ(ons[0].status, 0x91);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(offs[i].offset - ons[i].offset, 19845) << i;
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// "Velocity": as played, the first note's, or normalized to 102.
TEST(NodletArpeggiator, VelocityModes)
{
    struct Case {
        int mode;
        std::vector<int> velocities;
    } const cases[] = {{0, {90, 40, 90}}, {1, {90, 90, 90}}, {2, {102, 102, 102}}};
    for (const Case& c : cases) {
        ModuleBench bench(44100, 256);
        bench.load(new NodletArpeggiator);
        bench.setParameter(NodletArpeggiator::Velocity, c.mode);
        bench.addMIDI(0, 0, 0x90, 60, 90);
        bench.addMIDI(0, 0, 0x90, 64, 40);
        bench.runBlocks(100);
        const std::vector<MIDIEvent> ons = notesOfKind(bench.midiOutput(0), 0x90);
        ASSERT_GE(ons.size(), 3u);
        EXPECT_EQ((std::vector<int>{ons[0].data2, ons[1].data2, ons[2].data2}), c.velocities) << c.mode;
    }
}

// The source's tempo is held to 10..500: a 900 bpm source plays "1/4" steps
// of 5292 samples (500 bpm); removing the source returns to 120 bpm, and a
// source at 900 attached again is heard again.
TEST(NodletArpeggiator, FollowsTheSourceTempoWithinBounds)
{
    ModuleBench bench(44100, 256);
    NodletArpeggiator& arp = bench.load(new NodletArpeggiator);
    bench.setParameter(NodletArpeggiator::Duration, 0);
    auto transport = std::make_unique<test::TestTransport>(arp);
    transport->set(900, true);
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.runBlocks(100);
    std::vector<MIDIEvent> ons = notesOfKind(bench.midiOutput(0), 0x90);
    ASSERT_GE(ons.size(), 3u);
    EXPECT_NEAR(double(ons[2].offset - ons[1].offset), 5292.0, 1.0);
    EXPECT_EQ(arp.engine().tempo(), 500.0);

    transport.reset();
    bench.runBlocks(1);
    EXPECT_EQ(arp.engine().tempo(), 120.0);
    transport = std::make_unique<test::TestTransport>(arp);
    transport->set(900, true);
    bench.runBlocks(1);
    EXPECT_EQ(arp.engine().tempo(), 500.0);
}

// All Notes Off ends every held note at its offset and passes on; other
// messages pass through in order; notes are consumed.
TEST(NodletArpeggiator, ControllersPassAndAllNotesOffReleases)
{
    ModuleBench bench(44100, 256);
    bench.load(new NodletArpeggiator);
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.addMIDI(0, 0, 0x90, 64, 100);
    bench.addMIDI(0, 10, 0xE0, 1, 64);
    bench.addMIDI(0, 20, 0xC0, 5);
    bench.addMIDI(0, 300, 0xB0, 123, 0);
    bench.runBlocks(40);
    EXPECT_EQ(messageRows(bench.midiOutput(0)),
              (MessageRows{{0, 0x90, 60, 100},
                           {10, 0xE0, 1, 64},
                           {20, 0xC0, 5, 0},
                           {300, 0x80, 64, 0},
                           {300, 0x80, 60, 0},
                           {300, 0xB0, 123, 0}}));
}

// Every arpeggio step of 30 s at 97 bpm ("1/16", gate 0.1, two octaves of
// a three-note chord) lands on the sample computed here, and nothing
// sounds once the keys are up.
TEST(NodletArpeggiator, ThirtySecondsAt97BpmOnTheComputedSamples)
{
    constexpr double kRate = 44100, kTempo = 97;
    ModuleBench bench(44100, 512);
    NodletArpeggiator& arp = bench.load(new NodletArpeggiator);
    test::TestTransport transport(arp);
    transport.set(kTempo, true);
    bench.setParameter(NodletArpeggiator::OctaveRange, 1);
    const uint64_t start = 777, release = uint64_t(30 * kRate);
    for (uint8_t n : {60, 64, 67}) {
        bench.addMIDI(0, start, 0x90, n, 100);
        bench.addMIDI(0, release, 0x80, n, 0);
    }
    bench.runBlocks(size_t(release / 512 + 200));
    const double samplesPerQuarter = kRate * 60.0 / kTempo;
    const double on = 0.25 * 0.9 * samplesPerQuarter, step = 0.25 * samplesPerQuarter;
    const int pattern[] = {60, 64, 67, 72, 76, 79};
    const std::vector<MIDIEvent> ons = notesOfKind(bench.midiOutput(0), 0x90);
    const std::vector<MIDIEvent> offs = notesOfKind(bench.midiOutput(0), 0x80);
    const size_t steps = size_t(std::ceil((release - start) / step));
    ASSERT_EQ(ons.size(), steps);
    ASSERT_EQ(offs.size(), steps);
    for (size_t k = 0; k < steps; ++k) {
        EXPECT_EQ(ons[k].offset, int64_t(start + std::floor(k * step))) << k;
        EXPECT_EQ(ons[k].data1, pattern[k % 6]) << k;
        if (offs[k].offset < int64_t(release)) {
            EXPECT_EQ(offs[k].offset, int64_t(start + std::floor(k * step + on))) << k;
        }
        EXPECT_EQ(offs[k].data1, ons[k].data1) << k;
    }
    EXPECT_EQ(test::soundingNotes(bench.midiOutput(0)), 0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// The trigger variant steps at samples of exactly 1.0: note-on, then
// note-off, in turn; releasing the sounding note ends it at the release;
// with "Note off output does not count as next event" a trigger ends the
// note and starts the next at the same sample.
TEST(NodletArpeggiator, TriggerVariantStepsOnOnes)
{
    struct Case {
        const char* name;
        bool offNotCounted;
        MessageRows rows;
    } const cases[] = {
        {"alternate", false, {{10, 0x90, 60, 100}, {30, 0x80, 60, 0}, {50, 0x90, 64, 100}, {70, 0x80, 64, 0}}},
        {"off not counted",
         true,
         {{10, 0x90, 60, 100}, {30, 0x80, 60, 0}, {30, 0x90, 64, 100}, {50, 0x80, 64, 0}, {50, 0x90, 60, 100},
          {70, 0x80, 60, 0}, {70, 0x90, 64, 100}}},
    };
    for (const Case& c : cases) {
        ModuleBench bench(44100, 128);
        NodletArpeggiator& arp = bench.load(new NodletArpeggiator(NodletArpeggiator::Trigger));
        EXPECT_FALSE(arp.hasFlags(Nodlet::FlagSyncable));
        EXPECT_EQ(arp.getParameter(NodletArpeggiator::GateRatio), nullptr);
        bench.setParameter(NodletArpeggiator::NoteOffOutputNotCounted, c.offNotCounted);
        std::vector<Sample> triggers(128, 0);
        for (int at : {10, 30, 50, 70})
            triggers[size_t(at)] = 1.0f;
        triggers[90] = 0.999f;
        bench.setInput(0, triggers);
        bench.addMIDI(0, 0, 0x90, 60, 100);
        bench.addMIDI(0, 0, 0x90, 64, 100);
        bench.runBlocks(1);
        EXPECT_EQ(messageRows(bench.midiOutput(0)), c.rows) << c.name;
    }

    // Releasing the sounding note sends its note-off at the release.
    ModuleBench bench(44100, 128);
    bench.load(new NodletArpeggiator(NodletArpeggiator::Trigger));
    std::vector<Sample> triggers(128, 0);
    triggers[10] = 1.0f;
    bench.setInput(0, triggers);
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.addMIDI(0, 40, 0x80, 60, 0);
    bench.runBlocks(1);
    EXPECT_EQ(messageRows(bench.midiOutput(0)), (MessageRows{{10, 0x90, 60, 100}, {40, 0x80, 60, 0}}));
}

// The basic variant reads its step length in quarter notes from the
// signal; 0 or below means one quarter note.
TEST(NodletArpeggiator, BasicStepLengthFromTheSignal)
{
    struct Case {
        float length;
        double period;
    } const cases[] = {{0.5f, 11025}, {0.0f, 22050}, {-1.0f, 22050}};
    for (const Case& c : cases) {
        ModuleBench bench(44100, 256);
        bench.load(new NodletArpeggiator(NodletArpeggiator::Basic));
        bench.setInputConstant(0, c.length);
        bench.addMIDI(0, 0, 0x90, 60, 100);
        bench.runBlocks(300);
        const std::vector<MIDIEvent> ons = notesOfKind(bench.midiOutput(0), 0x90);
        ASSERT_GE(ons.size(), 3u);
        EXPECT_NEAR(double(ons[2].offset - ons[1].offset), c.period, 1.0) << c.length;
    }
}

} // namespace arpeggiator_test
} // namespace tarvik
