/*
 * Feeds MIDI events into a voice module at absolute sample positions and checks the frequency,
 * amplitude, gate and trigger signals it writes. ExtractorBench sets up the module, a test queues
 * its events, runBlocks renders them in blocks of 64 samples, and at() reads the result. Events
 * and parameters have to be in place before the block that should see them is run. Output collects
 * over successive runs, so an index keeps counting from the first block rendered.
 */
#include "modules/midi/converters/NoteExtractor.h"

#include "model/context/OSCArgument.h"
#include "model/tables/NoteFrequencyTable.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using Voice = NodletMIDIToFreqAmp;

// A bench with the extractor, glide and smoothing off unless asked.
struct ExtractorBench {
    test::ModuleBench bench;
    explicit ExtractorBench(int32_t rate = 44100, int mode = Voice::AlwaysSteal, double glideMs = 0.0,
                            bool smooth = false)
        : bench(rate, 64)
    {
        bench.load(new Voice);
        bench.setParameter(Voice::StealingMode, mode);
        bench.setParameter(Voice::GlideTime, glideMs);
        bench.setParameter(Voice::SmoothAmplitude, smooth ? 1.0 : 0.0);
    }
    Sample at(Voice::OutPin pin, size_t i) const { return bench.output(pin).at(i); }
    // Equal temperament around note 69 at 440 Hz: note 60 gives 440 x 2^(-9/12), about 261.63 Hz.
    double noteHz(int note) const { return 440.0 * std::exp2((note - 69) / 12.0); }
};

TEST(NoteExtractor, IdleVoiceAndNoteOnOff)
{
    ExtractorBench x;
    x.bench.addMIDI(0, 100, 0x93, 69, 127);  // any channel
    x.bench.addMIDI(0, 150, 0x90, 69, 0);    // velocity 0 ends it
    x.bench.runBlocks(4);
    // The idle frequency is not zero. The literal goes through float first, so the exact
    // comparison expects 7.943 with float rounding.
    EXPECT_EQ(x.at(Voice::Frequency, 99), Sample(7.943f));
    EXPECT_EQ(x.at(Voice::Amplitude, 99), 0.0);
    EXPECT_EQ(x.at(Voice::Gate, 99), 0.0);
    EXPECT_NEAR(x.at(Voice::Frequency, 100), 440.0, 1e-3);
    EXPECT_EQ(x.at(Voice::Amplitude, 100), 1.0);
    EXPECT_EQ(x.at(Voice::Gate, 100), 1.0);
    // The trigger is a pulse one sample wide; scanning all four blocks also shows that the note's
    // end fires none.
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(x.at(Voice::Trigger, i), i == 100 ? 1.0 : 0.0) << i;
    EXPECT_EQ(x.at(Voice::Gate, 149), 1.0);
    EXPECT_EQ(x.at(Voice::Gate, 150), 0.0);
    EXPECT_NEAR(x.at(Voice::Frequency, 200), 440.0, 1e-3) << "frequency and amplitude stay after the end";
    EXPECT_EQ(x.bench.processingAllocations(), 0u);
}

// Notes with cents against 440 x 2^((n - 69)/12 + c/1200), and the wheel.
TEST(NoteExtractor, PitchOfNotesCentsAndBend)
{
    for (int note : {0, 21, 60, 69, 100, 127}) {
        for (float cents : {0.0f, 25.0f, -50.0f}) {
            ExtractorBench x;
            // The event is filled in by hand because cents are a field of MIDIEvent beside the
            // status and data bytes. For note 69 and 25 cents the expected pitch is 440 x
            // 2^(25/1200), about 446.4 Hz.
            MIDIEvent on;
            on.status = 0x90;
            on.data1 = uint8_t(note);
            on.data2 = 100;
            on.cents = cents;
            x.bench.addMIDI(0, 3, on);
            x.bench.runBlocks(1);
            const double expected = 440.0 * std::exp2((note - 69) / 12.0 + cents / 1200.0);
            EXPECT_NEAR(x.at(Voice::Frequency, 10) / expected, 1.0, 1e-6) << note << " " << cents;
        }
    }
    struct Bend {
        uint8_t lsb, msb;
        double range;
        double factor;
    };
    // The wheel position is msb x 128 + lsb with its centre at 8192, and the factor is
    // 2^((position - 8192) / 8192 x range / 1200). Position 0 with range 1200 gives 2^-1 = 0.5;
    // the top, 16383, stays just short of a full octave.
    for (const Bend& b : {Bend{0, 64, 1200, 1.0}, Bend{0, 0, 1200, 0.5}, Bend{0, 0, 200, std::exp2(-200.0 / 1200)},
                          Bend{127, 127, 1200, std::exp2(8191.0 / 8192)}, Bend{0, 0, 0, 1.0}}) {
        ExtractorBench x;
        x.bench.setParameter(Voice::WheelRange, b.range);
        x.bench.addMIDI(0, 3, 0x90, 69, 100);
        // The note is on channel 1 and the bend on channel 6, so the wheel acts across channels,
        // and on a note already sounding.
        x.bench.addMIDI(0, 20, 0xE5, b.lsb, b.msb);
        x.bench.runBlocks(1);
        EXPECT_NEAR(x.at(Voice::Frequency, 19), 440.0, 1e-3);
        EXPECT_NEAR(x.at(Voice::Frequency, 20) / 440.0, b.factor, 1e-6) << int(b.msb) << " " << b.range;
    }
}

// Glide: 1 ms at 48 kHz reaches the new pitch in 48 equal steps; smoothing:
// the amplitude moves by 1/264 of the distance per sample at 44.1 kHz.
TEST(NoteExtractor, GlideAndAmplitudeRamp)
{
    ExtractorBench g(48000, Voice::AlwaysSteal, 1.0);
    g.bench.addMIDI(0, 0, 0x90, 60, 100);
    g.bench.addMIDI(0, 100, 0x90, 72, 100);
    g.bench.runBlocks(4);
    const double from = g.at(Voice::Frequency, 99);
    const double to = double(noteFrequencyTable()[72]);
    // Sample 100, where the second note arrives, is already one step along. The steps are equal in
    // Hz, not in semitones: about 261.63 / 48 = 5.45 Hz each, with step 48 at sample 147 landing
    // exactly on the table's value.
    for (size_t k = 1; k <= 47; ++k)
        EXPECT_NEAR(g.at(Voice::Frequency, 99 + k), from + (to - from) * double(k) / 48.0, 1e-4) << k;
    EXPECT_EQ(g.at(Voice::Frequency, 147), Sample(to));
    EXPECT_EQ(g.at(Voice::Frequency, 200), Sample(to));

    ExtractorBench a(44100, Voice::AlwaysSteal, 0.0, true);
    a.bench.addMIDI(0, 10, 0x90, 60, 127);
    a.bench.runBlocks(6);
    for (size_t k = 0; k < 264; ++k)
        EXPECT_NEAR(a.at(Voice::Amplitude, 10 + k), double(k + 1) / 264.0, 1e-6) << k;
    EXPECT_EQ(a.at(Voice::Amplitude, 300), 1.0);
}

// Stealing modes over one key sequence; All Notes Off forgets held keys.
TEST(NoteExtractor, StealingModes)
{
    struct Case {
        int mode;
        std::vector<std::vector<int>> events;  // position, status, note
        size_t probe;
        int note;  // expected sounding note at probe, -1 gate closed
        int triggers;
    };
    // Pressing 64 over a held 60 fires a second trigger under AlwaysSteal but none under
    // UseNewest. In the cases with controllers 123 and 120 the held key is forgotten before 67
    // arrives, so 67 counts as a fresh start and triggers again.
    const std::vector<Case> cases = {
        // Lowest: 64 does not take over from 60; releasing 60 glides to 64 without a trigger.
        {Voice::UseLowest, {{0, 0x90, 60}, {10, 0x90, 64}}, 20, 60, 1},
        {Voice::UseLowest, {{0, 0x90, 60}, {10, 0x90, 64}, {30, 0x80, 60}}, 40, 64, 1},
        {Voice::UseLowest, {{0, 0x90, 60}, {10, 0x90, 64}, {30, 0x80, 60}, {50, 0x80, 64}}, 60, -1, 1},
        {Voice::UseHighest, {{0, 0x90, 64}, {10, 0x90, 60}, {30, 0x80, 64}}, 40, 60, 1},
        // Always Steal: any note-off closes the gate.
        {Voice::AlwaysSteal, {{0, 0x90, 60}, {10, 0x90, 64}, {30, 0x80, 60}}, 40, -1, 2},
        // Newest: a key pressed twice stays after one release.
        {Voice::UseNewest, {{0, 0x90, 60}, {10, 0x90, 60}, {30, 0x80, 60}}, 40, 60, 1},
        {Voice::UseNewest, {{0, 0x90, 60}, {10, 0x90, 64}, {30, 0x80, 64}}, 40, 60, 1},
        // All Notes Off and All Sound Off forget the held keys: releasing a
        // later key closes the gate instead of going back to 60.
        {Voice::UseLowest, {{0, 0x90, 60}, {5, 0xB3, 123}, {10, 0x90, 67}, {30, 0x80, 67}}, 40, -1, 2},
        {Voice::UseNewest, {{0, 0x90, 60}, {5, 0xB0, 120}, {10, 0x90, 67}, {30, 0x80, 67}}, 40, -1, 2},
        // A note-on followed at its sample by another event fires no trigger.
        {Voice::AlwaysSteal, {{0, 0x90, 60}, {0, 0xB0, 7}}, 10, 60, 0},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        ExtractorBench x(44100, cases[c].mode);
        // The same 100 is data 2 for every row, so releases need status 0x80; 0x90 would press the
        // key again.
        for (const auto& e : cases[c].events)
            x.bench.addMIDI(0, uint64_t(e[0]), uint8_t(e[1]), uint8_t(e[2]), 100);
        x.bench.runBlocks(1);
        // A closed gate is checked alone, since the frequency output keeps the last pitch.
        if (cases[c].note < 0) {
            EXPECT_EQ(x.at(Voice::Gate, cases[c].probe), 0.0);
        } else {
            EXPECT_EQ(x.at(Voice::Gate, cases[c].probe), 1.0);
            EXPECT_NEAR(x.at(Voice::Frequency, cases[c].probe), x.noteHz(cases[c].note), 1e-3);
        }
        int triggers = 0;
        for (size_t i = 0; i < 64; ++i)
            triggers += x.at(Voice::Trigger, i) == 1.0;
        EXPECT_EQ(triggers, cases[c].triggers);
    }
}

TEST(NoteExtractor, MuteClosesTheGateAndWheelRangeByOSC)
{
    ExtractorBench x;
    x.bench.addMIDI(0, 3, 0x90, 60, 100);
    x.bench.runBlocks(1);
    // No note-off is sent and no block runs while muted, so the mode switch itself must end the
    // note: sample 63 is the last of the first run, 64 the first of the next.
    x.bench.module().setProcessingMode(Nodlet::ModeMute, false);
    x.bench.module().setProcessingMode(Nodlet::ModeProcess, false);
    x.bench.runBlocks(1);
    EXPECT_EQ(x.at(Voice::Gate, 63), 1.0);
    EXPECT_EQ(x.at(Voice::Gate, 64), 0.0);

    std::vector<std::string> methods;
    x.bench.module().getOSCMethods(methods);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "wheel_range_set"), methods.end());
    std::string help;
    EXPECT_TRUE(x.bench.module().getOSCMethodHelp("wheel_range_set", help));
    EXPECT_EQ(help, "Set the Wheel Range value:\n[float]");
    // The type is left at its default, which the module takes as an int. The range then stays at
    // 1200, the setting the module starts with, as nothing here has changed it.
    OSCArgument i;
    i.intValue = 5;
    x.bench.module().oscMessage("/patch/extractor/wheel_range_set", {i});
    EXPECT_EQ(x.bench.parameter(Voice::WheelRange), 1200.0) << "an int argument is ignored";
    OSCArgument f;
    f.type = OSCArgument::Float;
    f.floatValue = 200.0f;
    x.bench.module().oscMessage("/patch/extractor/wheel_range_set", {f});
    EXPECT_EQ(x.bench.parameter(Voice::WheelRange), 200.0);
}

} // namespace
} // namespace tarvik
