#include "modules/midi/timed/NodletMIDIEcho.h"

#include "modules/midi/timed/TimedTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik {
namespace midi_echo_test {

using test::MessageRows;
using test::ModuleBench;
using test::messageRows;
using test::notesOfKind;

// A bench at 44.1 kHz, blocks of 256, "1/4" (22050 samples at 120 bpm).
struct EchoBench {
    explicit EchoBench(bool mono = true, double decay = 0.1, double swing = 0.0) : bench(44100, 256)
    {
        echo = &bench.load(new NodletMIDIEcho);
        bench.setParameter(NodletMIDIEcho::MonoMode, mono);
        bench.setParameter(NodletMIDIEcho::Decay, decay);
        bench.setParameter(NodletMIDIEcho::Swing, swing);
    }
    ModuleBench bench;
    NodletMIDIEcho* echo;
};

// A short note at offset 0 with swing 0 echoes at D, 2D, 3D after its
// note-on, each as long as the note, on channel number 0, quieter by Decay
// each time; the played note keeps its channel.
TEST(NodletMIDIEcho, ShortNoteEchoesEveryDuration)
{
    for (bool mono : {true, false}) {
        EchoBench b(mono, 0.1);
        b.bench.addMIDI(0, 2560, 0x95, 60, 100);
        b.bench.addMIDI(0, 2560 + 5120, 0x85, 60, 0);
        b.bench.runBlocks(400);
        const std::vector<MIDIEvent> ons = notesOfKind(b.bench.midiOutput(0), 0x90);
        const std::vector<MIDIEvent> offs = notesOfKind(b.bench.midiOutput(0), 0x80);
        ASSERT_GE(ons.size(), 4u) << mono;
        EXPECT_EQ(ons[0].status, 0x95);
        for (size_t k = 1; k < 4; ++k) {
            EXPECT_EQ(ons[k].offset, int32_t(2560 + k * 22050)) << mono << " " << k;
            EXPECT_EQ(ons[k].status, 0x90) << k;
            EXPECT_EQ(offs[k].offset - ons[k].offset, 5120) << mono << " " << k;
            EXPECT_LT(ons[k].data2, ons[k - 1].data2) << k;
        }
        EXPECT_EQ(ons[1].data2, int(float(100 / 127.0f - 0.1f) * 127.0f + 0.5f));
        EXPECT_EQ(test::soundingNotes(b.bench.midiOutput(0)), 0) << mono;
        EXPECT_EQ(b.bench.processingAllocations(), 0u);
    }
}

// A note whose level is below Decay has no echo; the default decay ends a
// note of velocity 100 after two echoes.
TEST(NodletMIDIEcho, DecayEndsTheEchoes)
{
    struct Case {
        uint8_t velocity;
        double decay;
        size_t noteOns;
    } const cases[] = {{20, 0.3, 1}, {100, 0.3, 3}, {127, 0.5, 2}};
    for (const Case& c : cases) {
        EchoBench b(true, c.decay);
        b.bench.addMIDI(0, 0, 0x90, 60, c.velocity);
        b.bench.addMIDI(0, 512, 0x80, 60, 0);
        b.bench.runBlocks(1000);
        EXPECT_EQ(notesOfKind(b.bench.midiOutput(0), 0x90).size(), c.noteOns) << int(c.velocity);
        EXPECT_EQ(test::soundingNotes(b.bench.midiOutput(0)), 0);
    }
}

// A note held longer than Duration echoes from its release as a legato
// train of D - S and D + S (swing 0.5: 0.75 and 1.25 quarter notes).
TEST(NodletMIDIEcho, LongNoteEchoesAsALegatoTrain)
{
    EchoBench b(false, 0.1, 0.5);
    b.bench.addMIDI(0, 0, 0x90, 62, 120);
    b.bench.addMIDI(0, 100 * 256, 0x80, 62, 0);
    b.bench.runBlocks(500);
    const std::vector<MIDIEvent> ons = notesOfKind(b.bench.midiOutput(0), 0x90);
    ASSERT_GE(ons.size(), 5u);
    EXPECT_EQ(ons[1].offset, 100 * 256);
    EXPECT_EQ(ons[2].offset, 25600 + 16537); // + 16537.5
    EXPECT_EQ(ons[3].offset, 25600 + 44100);
    EXPECT_EQ(ons[4].offset, 25600 + 44100 + 16537);
}

// Playing the note again while it echoes closes the sounding echo at the
// new note-on and starts over; non-note messages and note-offs without a
// voice pass through.
TEST(NodletMIDIEcho, ReplayClosesTheEchoAndOthersPass)
{
    EchoBench b(false, 0.0);
    b.bench.addMIDI(0, 0, 0x90, 60, 100);
    b.bench.addMIDI(0, 2048, 0x80, 60, 0);
    b.bench.addMIDI(0, 22050 + 1000, 0x90, 60, 90); // the first echo sounds
    b.bench.addMIDI(0, 22050 + 1100, 0xB0, 7, 64);
    b.bench.addMIDI(0, 22050 + 1200, 0x83, 70, 0);
    b.bench.runBlocks(100);
    const MessageRows rows = messageRows(b.bench.midiOutput(0));
    const MessageRows expected = {{0, 0x90, 60, 100},  {2048, 0x80, 60, 0},   {22050, 0x90, 60, 100},
                                  {23050, 0x80, 60, 0}, {23050, 0x90, 60, 90}, {23150, 0xB0, 7, 64},
                                  {23250, 0x83, 70, 0}, {23250, 0x83, 70, 0}};
    EXPECT_EQ(rows, expected);
}

// Mono mode: a played note ends the one sounding at its own offset; the
// released first key, no longer sounding, leaves no voice and its note-off
// passes on.
TEST(NodletMIDIEcho, MonoLetsOneNoteSound)
{
    EchoBench b(true, 0.3);
    b.bench.addMIDI(0, 0, 0x90, 60, 100);
    b.bench.addMIDI(0, 1000, 0x90, 64, 100);
    b.bench.addMIDI(0, 2000, 0x80, 60, 0);
    b.bench.runBlocks(10);
    EXPECT_EQ(messageRows(b.bench.midiOutput(0)),
              (MessageRows{{0, 0x90, 60, 100}, {1000, 0x80, 60, 0}, {1000, 0x90, 64, 100}, {2000, 0x80, 60, 0}}));
    EXPECT_EQ(b.echo->scheduler().voicesInUse(), 1u);
}

// A tiny duration with no decay neither hangs the block nor sends more than
// 1024 messages in one, and takes no memory.
TEST(NodletMIDIEcho, TinyDurationIsBounded)
{
    ModuleBench bench(44100, 256);
    NodletMIDIEcho& echo = bench.load(new NodletMIDIEcho(true));
    EXPECT_EQ(echo.getParameter(NodletMIDIEcho::Duration), nullptr);
    bench.setParameter(NodletMIDIEcho::Decay, 0);
    bench.setParameter(NodletMIDIEcho::MonoMode, 0);
    bench.setInputConstant(0, 1e-9f);
    for (uint8_t n = 30; n < 100; ++n) {
        bench.addMIDI(0, 0, 0x90, n, 100);
        bench.addMIDI(0, 1, 0x80, n, 0);
    }
    size_t before = 0;
    for (int block = 0; block < 20; ++block) {
        bench.runBlocks(1);
        EXPECT_LE(bench.midiOutput(0).size() - before, NodletMIDIEcho::kMaxBlockEvents);
        before = bench.midiOutput(0).size();
    }
    EXPECT_GT(before, 1000u);
    EXPECT_EQ(echo.scheduler().duration(), EchoScheduler::kMinDuration);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// Out-of-range source tempi are held to 10..500; losing the source returns
// to 120 bpm.
TEST(NodletMIDIEcho, SourceTempoWithinBounds)
{
    struct Case {
        double source, used;
    } const cases[] = {{5, 10}, {900, 500}, {97, 97}};
    for (const Case& c : cases) {
        ModuleBench bench(44100, 256);
        NodletMIDIEcho& echo = bench.load(new NodletMIDIEcho);
        auto transport = std::make_unique<test::TestTransport>(echo);
        transport->set(c.source, false);
        bench.runBlocks(1);
        EXPECT_EQ(echo.scheduler().tempo(), c.used);
        transport.reset();
        bench.runBlocks(1);
        EXPECT_EQ(echo.scheduler().tempo(), 120.0);
    }
}

// Over 30 s at 97 bpm, notes of one sixteenth played every two quarter
// notes ("1/4", no decay of note, decay 0.25 so that each gives three
// echoes) echo on the samples computed here.
TEST(NodletMIDIEcho, ThirtySecondsAt97BpmOnTheComputedSamples)
{
    constexpr double kRate = 44100, kTempo = 97;
    ModuleBench bench(44100, 512);
    NodletMIDIEcho& echo = bench.load(new NodletMIDIEcho);
    test::TestTransport transport(echo);
    transport.set(kTempo, true);
    bench.setParameter(NodletMIDIEcho::Decay, 0.3);
    bench.setParameter(NodletMIDIEcho::MonoMode, 0);
    const double quarter = kRate * 60.0 / kTempo;
    std::vector<int64_t> played;
    for (int k = 0;; ++k) {
        const int64_t at = int64_t(std::floor(k * 4 * quarter)) / 512 * 512; // on block starts
        if (at > int64_t(28 * kRate))
            break;
        bench.addMIDI(0, uint64_t(at), 0x90, uint8_t(48 + k % 24), 127);
        bench.addMIDI(0, uint64_t(at + 2048), 0x80, uint8_t(48 + k % 24), 0);
        played.push_back(at);
    }
    bench.runBlocks(size_t(34 * kRate / 512));
    const std::vector<MIDIEvent> ons = notesOfKind(bench.midiOutput(0), 0x90);
    const std::vector<MIDIEvent> offs = notesOfKind(bench.midiOutput(0), 0x80);
    // Each played note-on, then echoes at 1, 2 and 3 quarter notes of 2048
    // samples each; the level of the fourth (1 - 4 x 0.3) ends the voice.
    std::vector<std::pair<int64_t, int>> want, got;
    for (size_t k = 0; k < played.size(); ++k) {
        const int note = 48 + int(k % 24);
        want.push_back({played[k], note});
        for (int e = 1; e <= 3; ++e)
            want.push_back({int64_t(std::floor(played[k] + e * quarter + 1e-6)), note});
    }
    for (const MIDIEvent& e : ons)
        got.push_back({e.offset, e.data1});
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(offs.size(), ons.size());
    EXPECT_EQ(test::soundingNotes(bench.midiOutput(0)), 0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

} // namespace midi_echo_test
} // namespace tarvik
