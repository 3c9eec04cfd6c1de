#include "modules/midi/timed/MIDIDelays.h"

#include "model/events/MIDINoteMonitor.h"
#include "modules/midi/timed/TimedTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvik {
namespace midi_delays_test {

using test::MessageRows;
using test::ModuleBench;
using test::messageRows;

// 10 ms at 48 kHz are 480 samples: offset 100 of block 0 leaves at offset
// 68 of block 2; the record is copied whole but for its offset.
TEST(MIDIDelay, DelaysByMillisecondsAndCopiesTheRecord)
{
    ModuleBench bench(48000, 256);
    MIDIDelay& delay = bench.load(new MIDIDelay);
    bench.setParameter(MIDIDelay::DelayTime, 10);
    EXPECT_EQ(delay.delaySamples(), 480);
    MIDIEvent e;
    e.status = 0x93;
    e.data1 = 60;
    e.data2 = 99;
    e.data3 = 7;
    e.hostTime = 12345;
    e.cents = 12.5f;
    e.passThrough64 = 77;
    e.passThrough32 = 8;
    bench.addMIDI(0, 100, e);
    bench.runBlocks(3);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    const MIDIEvent& out = bench.midiOutput(0)[0];
    EXPECT_EQ(out.offset, 2 * 256 + 68);
    EXPECT_EQ(out.status, 0x93);
    EXPECT_EQ(out.data3, 7);
    EXPECT_EQ(out.hostTime, 12345u);
    EXPECT_EQ(out.cents, 12.5f);
    EXPECT_EQ(out.passThrough64, 77u);
    EXPECT_EQ(out.passThrough32, 8u);

    // A new rate recomputes the delay.
    bench.changeSettings(96000, 256);
    EXPECT_EQ(delay.delaySamples(), 960);
}

// Delay 0 gives the input back, offsets and order included; a start drops
// what was pending.
TEST(MIDIDelay, ZeroPassesThroughAndStartDropsPending)
{
    ModuleBench bench(44100, 64);
    MIDIDelay& delay = bench.load(new MIDIDelay);
    bench.addMIDI(0, 3, 0x90, 60, 100);
    bench.addMIDI(0, 3, 0xB0, 7, 1);
    bench.addMIDI(0, 63, 0x80, 60, 0);
    bench.runBlocks(1);
    EXPECT_EQ(messageRows(bench.midiOutput(0)), (MessageRows{{3, 0x90, 60, 100}, {3, 0xB0, 7, 1}, {63, 0x80, 60, 0}}));
    bench.clearOutputs();
    bench.setParameter(MIDIDelay::DelayTime, 100);
    bench.addMIDI(0, 70, 0x90, 61, 100);
    bench.runBlocks(1);
    delay.start();
    bench.runBlocks(100);
    EXPECT_TRUE(bench.midiOutput(0).empty());
}

// Each message takes the delay input at its own offset: a later message
// with a shorter delay leaves first. Negative, NaN and huge inputs neither
// place a message before its block nor overflow.
TEST(MIDIBasicDelay, EachMessageHasItsOwnDelay)
{
    ModuleBench bench(44100, 64);
    MIDIBasicDelay& delay = bench.load(new MIDIBasicDelay);
    EXPECT_FALSE(delay.hasFlags(Nodlet::FlagRandomize));
    EXPECT_EQ(delay.getGUIType(), Nodlet::GUINone);
    std::vector<Sample> signal(2048, 0);
    signal[5] = 1000.9f;
    signal[20] = 10.0f;
    signal[30] = -5.0f;
    signal[40] = std::numeric_limits<Sample>::quiet_NaN();
    signal[50] = 1e30f;
    bench.setInput(0, signal);
    bench.addMIDI(0, 5, 0x90, 60, 1);
    bench.addMIDI(0, 20, 0x90, 61, 1);
    bench.addMIDI(0, 30, 0x90, 62, 1);
    bench.addMIDI(0, 40, 0x90, 63, 1);
    bench.addMIDI(0, 50, 0x90, 64, 1);
    bench.runBlocks(32);
    EXPECT_EQ(messageRows(bench.midiOutput(0)),
              (MessageRows{{30, 0x90, 61, 1}, {30, 0x90, 62, 1}, {40, 0x90, 63, 1}, {1005, 0x90, 60, 1}}));
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

TEST(MIDISyncedDelay, QuarterNotesAt120WithoutASource)
{
    struct Case {
        double delay;
        uint32_t block;
        uint64_t in;
        int64_t out;
    } const cases[] = {
        {1.0, 512, 0, 24000},     // one quarter note is half a second
        {0.0, 512, 511, 510},     // same block, (B - 1) scaling
        {0.5, 256, 100, 12000 + 99}, // 12000 later, offset rescaled by 255/256
    };
    for (const Case& c : cases) {
        ModuleBench bench(48000, int32_t(c.block));
        MIDISyncedDelay& delay = bench.load(new MIDISyncedDelay);
        EXPECT_TRUE(delay.hasFlags(Nodlet::FlagSyncable));
        bench.setParameter(MIDISyncedDelay::DelayTime, c.delay);
        bench.addMIDI(0, c.in, 0x90, 60, 100);
        bench.runBlocks(60);
        ASSERT_EQ(bench.midiOutput(0).size(), 1u) << c.delay;
        EXPECT_LE(std::abs(bench.midiOutput(0)[0].offset - c.out), 1) << c.delay;
    }
}

// A stopping source ends the notes sent so far, each on its own channel,
// at offset 0; pending messages keep leaving; input is dropped while the
// source stands.
TEST(MIDISyncedDelay, StopEndsEveryNoteOnItsOwnChannel)
{
    ModuleBench bench(48000, 512);
    MIDISyncedDelay& delay = bench.load(new MIDISyncedDelay);
    test::TestTransport transport(delay);
    transport.set(120, true);
    bench.setParameter(MIDISyncedDelay::DelayTime, 1);
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.addMIDI(0, 0, 0x93, 64, 100);
    bench.addMIDI(0, 10 * 512, 0x80, 60, 0);
    bench.addMIDI(0, 10 * 512, 0x83, 64, 0);
    bench.runBlocks(48); // both note-ons out (24000 samples), note-offs pending
    ASSERT_EQ(bench.midiOutput(0).size(), 2u);
    bench.clearOutputs();
    transport.set(120, false, 0, true);
    bench.addMIDI(0, 48 * 512 + 5, 0x90, 70, 100);
    bench.runBlocks(1);
    EXPECT_EQ(messageRows(bench.midiOutput(0)), (MessageRows{{48 * 512, 0x90, 60, 0}, {48 * 512, 0x93, 64, 0}}));
    bench.clearOutputs();
    transport.set(120, false, 0, false);
    bench.runBlocks(20);
    const std::vector<MIDIEvent> rest = bench.midiOutput(0);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].status, 0x80);
    EXPECT_EQ(rest[1].status, 0x83);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// The delay follows tempo: at 60 bpm one quarter note lasts a second.
TEST(MIDISyncedDelay, FollowsTheSourceTempo)
{
    ModuleBench bench(48000, 512);
    MIDISyncedDelay& delay = bench.load(new MIDISyncedDelay);
    test::TestTransport transport(delay);
    transport.set(60, true);
    bench.setParameter(MIDISyncedDelay::DelayTime, 1);
    bench.addMIDI(0, 0, 0x90, 60, 100);
    bench.runBlocks(100);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    EXPECT_LE(std::abs(bench.midiOutput(0)[0].offset - 48000), 1);
}

// Over 30 s at 97 bpm (44.1 kHz, blocks of 256), notes on four channels
// delayed by 3/4 of a quarter note each leave on the sample computed here
// from the source's quarter-note clock (offsets within the block scaled by
// (B - 1) / B as the delay places them); a stop with notes sounding ends
// them all.
TEST(MIDISyncedDelay, ThirtySecondsAt97BpmOnTheComputedSamples)
{
    constexpr double kRate = 44100, kTempo = 97, kDelay = 0.75;
    constexpr uint32_t kBlock = 256;
    const double q = kBlock / kRate * kTempo / 60.0;  // quarter notes per block
    const double quarter = kRate * 60.0 / kTempo;     // samples per quarter note
    ModuleBench bench{int32_t(kRate), int32_t(kBlock)};
    MIDISyncedDelay& delay = bench.load(new MIDISyncedDelay);
    test::TestTransport transport(delay);
    transport.set(kTempo, true);
    bench.setParameter(MIDISyncedDelay::DelayTime, kDelay);

    const uint64_t total = uint64_t(30 * kRate);
    std::vector<int64_t> expected;
    auto due = [&](uint64_t at) {
        const uint64_t block = at / kBlock;
        const double when = double(block) * q + double(at % kBlock) * q / kBlock + kDelay;
        const double out = std::floor(when / q);
        return int64_t(out) * kBlock + int64_t((kBlock - 1.0) * (when - out * q) / q);
    };
    for (int i = 0;; ++i) {
        const uint64_t on = uint64_t(std::llround(i * quarter / 2)) + uint64_t(i * 37 % 200);
        const uint64_t off = on + uint64_t(quarter / 8);
        if (off >= total)
            break;
        const uint8_t channel = uint8_t(i % 4);
        bench.addMIDI(0, on, uint8_t(0x90 | channel), uint8_t(48 + i % 24), 100);
        bench.addMIDI(0, off, uint8_t(0x80 | channel), uint8_t(48 + i % 24), 0);
        expected.push_back(due(on));
        expected.push_back(due(off));
    }
    // A note still held at the stop (its note-off would come later).
    const uint64_t held = total - uint64_t(2 * quarter);
    bench.addMIDI(0, held, 0x95, 90, 100);
    expected.push_back(due(held));
    std::sort(expected.begin(), expected.end());
    expected.erase(std::find_if(expected.begin(), expected.end(), [&](int64_t at) { return at >= int64_t(total); }),
                   expected.end());

    bench.runBlocks(size_t(total / kBlock));
    const std::vector<MIDIEvent>& sent = bench.midiOutput(0);
    EXPECT_GT(expected.size(), 150u);
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t k = 0; k < sent.size(); ++k)
        EXPECT_LE(std::abs(sent[k].offset - expected[k]), 1) << "message " << k;

    // Stop: what sounds now is ended; what is pending still leaves.
    transport.set(kTempo, false, 0, true);
    bench.runBlocks(200);
    MIDINoteMonitor sounding(16);
    for (const MIDIEvent& e : bench.midiOutput(0))
        sounding.trackEvent(e);
    for (uint8_t c = 0; c < 16; ++c)
        EXPECT_EQ(sounding.heldNotes(c), 0u) << int(c);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace midi_delays_test
} // namespace tarvik
