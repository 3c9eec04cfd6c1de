/*
 * Checks the modules that shift note, cents and velocity or scale velocity. Much of it turns on
 * one rule: a note-off must end the note its note-on started, even when the amounts changed in
 * between, so what was sent has to be remembered per channel and note. The case table compares
 * whole messages through the step runner; the last two tests look at cents and per-sample inputs,
 * so they read a ModuleBench themselves.
 */
#include "modules/midi/transposers/NoteTransposers.h"

#include "modules/midi/transposers/NoteStepRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarvik::note_transposers_test {

using test::msg;
using test::setTo;

TEST(NoteTransposers, CaseTable)
{
    auto scaler = [] { return static_cast<Nodlet*>(new MIDIVelocityScaler); };
    auto transpose = [] { return static_cast<Nodlet*>(new MIDITranspose); };
    using S = MIDIVelocityScaler;
    using T = MIDITranspose;
    // In single precision 9 / 127 * 127 lands just under 9 and truncates to 8, while 100 survives.
    // Transposing 120 by 12 gives 132, which is dropped or wraps to 132 - 128 = 4. A shifted
    // velocity must not become 0, as that would turn the note-on into a note-off: 10 - 20 gives 1,
    // and 108 + 20, which would wrap to 0, keeps 108. A note-off with no remembered note-on uses
    // the current amount: 61 + 7 = 68.
    test::runCases({
        {"scaler defaults: single-precision truncation", scaler,
         {msg(0x90, 60, 9), msg(0x90, 61, 13), msg(0x90, 62, 104), msg(0x90, 63, 127), msg(0x90, 64, 100)},
         {{0x90, 60, 8}, {0x90, 61, 12}, {0x90, 62, 103}, {0x90, 63, 127}, {0x90, 64, 100}}},
        {"scaler range 40..100 either way round", scaler,
         {setTo(S::LowestVelocity, 100), setTo(S::HighestVelocity, 40), msg(0x90, 60, 127), msg(0x90, 61, 1),
          msg(0x80, 60, 90)},
         {{0x90, 60, 100}, {0x90, 61, 40}, {0x80, 60, 90}}},
        {"scaler attenuation 0 drops notes and their note-offs, not older ones", scaler,
         {msg(0x90, 50, 100), setTo(S::MasterAttenuation, 0), msg(0x90, 60, 100), msg(0x90, 60, 0),
          msg(0x80, 50, 0), msg(0xB0, 7, 1)},
         {{0x90, 50, 100}, {0x80, 50, 0}, {0xB0, 7, 1}}},
        {"scaler: a note dropped on one channel keeps the other channel's note-off", scaler,
         {setTo(S::MasterAttenuation, 0), msg(0x90, 60, 100), setTo(S::MasterAttenuation, 1), msg(0x91, 60, 100),
          msg(0x81, 60, 0), msg(0x80, 60, 0)},
         {{0x91, 60, 100}, {0x81, 60, 0}}},
        {"+12, note-off follows after the amount changes", transpose,
         {setTo(T::NoteTranspose, 12), msg(0x90, 60, 100), setTo(T::NoteTranspose, 7), msg(0x80, 60, 0),
          msg(0x80, 61, 0)},
         {{0x90, 72, 100}, {0x80, 72, 0}, {0x80, 68, 0}}},
        {"+12 without wrap drops 120 and its note-off; with wrap 120 -> 4", transpose,
         {setTo(T::NoteTranspose, 12), setTo(T::NoteWrap, 0), msg(0x90, 120, 100), msg(0x80, 120, 0),
          setTo(T::NoteWrap, 1), msg(0x90, 120, 100), msg(0x80, 120, 0)},
         {{0x90, 4, 100}, {0x80, 4, 0}}},
        {"velocity transpose without wrap limits to 1..127", transpose,
         {setTo(T::VelocityTranspose, -20), msg(0x90, 60, 10), setTo(T::VelocityTranspose, 20), msg(0x90, 61, 120),
          msg(0x80, 61, 33)},
         {{0x90, 60, 1}, {0x90, 61, 127}, {0x80, 61, 33}}},
        {"velocity wrap: 120+20 -> 12, 108+20 keeps 108", transpose,
         {setTo(T::VelocityTranspose, 20), setTo(T::VelocityWrap, 1), msg(0x90, 60, 120), msg(0x90, 61, 108)},
         {{0x90, 60, 12}, {0x90, 61, 108}}},
        {"two channels keep their own notes across an amount change", transpose,
         {setTo(T::NoteTranspose, 12), msg(0x90, 60, 100), setTo(T::NoteTranspose, 7), msg(0x91, 60, 100),
          msg(0x81, 60, 0), msg(0x80, 60, 0)},
         {{0x90, 72, 100}, {0x91, 67, 100}, {0x81, 67, 0}, {0x80, 72, 0}}},
        {"a repeated note-on strikes the sounding note again", transpose,
         {setTo(T::NoteTranspose, 12), msg(0x90, 60, 100), setTo(T::NoteTranspose, 7), msg(0x90, 60, 90),
          msg(0x80, 60, 0)},
         {{0x90, 72, 100}, {0x90, 72, 90}, {0x80, 72, 0}}},
        {"other messages pass", transpose,
         {setTo(T::NoteTranspose, 12), msg(0xA0, 60, 1), msg(0xB0, 60, 1), msg(0xF8, 0, 0)},
         {{0xA0, 60, 1}, {0xB0, 60, 1}, {0xF8, 0, 0}}},
    });
}

// Detune carries into the note past +-50 cents; the note-off matches only
// the exact cents of its note-on.
TEST(NoteTransposers, DetuneMovesCentsAndCarries)
{
    test::ModuleBench bench(48000, 64);
    // The bench is passed in because the returned rows leave out cents; its output stays readable
    // after the run.
    test::runSteps(new MIDITranspose,
                   {setTo(MIDITranspose::NoteDetune, 30), test::msg(0x90, 60, 100, 30.0f),
                    test::msg(0x90, 62, 100, -10.0f), setTo(MIDITranspose::NoteDetune, 0),
                    test::msg(0x80, 60, 0, 30.0f), test::msg(0x80, 62, 0, std::nextafter(-10.0f, 0.0f))},
                   &bench);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 4u);
    // 30 + 30 = 60 cents is past 50, so the note rises to 61 and 60 - 100 = -40 remains; the
    // second note's -10 + 30 = 20 needs no carry.
    EXPECT_EQ(out[0].data1, 61);
    EXPECT_FLOAT_EQ(out[0].cents, -40.0f);
    EXPECT_EQ(out[1].data1, 62);
    EXPECT_FLOAT_EQ(out[1].cents, 20.0f);
    EXPECT_EQ(out[2].data1, 61);  // from the table
    EXPECT_FLOAT_EQ(out[2].cents, -40.0f);
    EXPECT_EQ(out[3].data1, 62);  // not its note-on's cents: the current (zero) detune
    EXPECT_FLOAT_EQ(out[3].cents, std::nextafter(-10.0f, 0.0f));
}

// The building-block form reads its amounts at each event's own position.
TEST(NoteTransposers, BasicFormReadsTheInputsAtEachEvent)
{
    test::ModuleBench bench(48000, 64);
    auto& module = bench.load(new BasicMIDINoteTranspose);
    // One value per sample of the block: the event at 10 reads 3.9, the one at 40 reads -5.2.
    std::vector<Sample> notes(64, Sample(3.9));
    for (size_t i = 32; i < 64; ++i)
        notes[i] = Sample(-5.2);
    bench.setInput(BasicMIDINoteTranspose::NotesIn, notes);
    bench.setInputConstant(BasicMIDINoteTranspose::DetuneIn, Sample(80.0));
    bench.setInputConstant(BasicMIDINoteTranspose::VelocityIn, Sample(-200.0));
    bench.addMIDI(0, 10, 0x90, 60, 100);
    bench.addMIDI(0, 40, 0x91, 60, 100);
    bench.addMIDI(0, 50, 0x80, 60, 0);
    bench.runBlocks(1);
    const auto& out = bench.midiOutput(0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ((std::vector<int>{out[0].status, out[0].data1, out[0].data2}), (std::vector<int>{0x90, 63, 1}));
    EXPECT_FLOAT_EQ(out[0].cents, 50.0f);  // limited to +50: no carry yet
    // -5.2 truncates toward zero to -5, so 60 becomes 55; rounding down would give 54.
    EXPECT_EQ((std::vector<int>{out[1].status, out[1].data1, out[1].data2}), (std::vector<int>{0x91, 55, 1}));
    // The input already reads -5.2 at sample 50, yet the note-off goes to 63, the note started on
    // its channel.
    EXPECT_EQ((std::vector<int>{out[2].status, out[2].data1}), (std::vector<int>{0x80, 63}));
    // The note started by 0x91 has had no note-off.
    EXPECT_EQ(module.soundingNotes(), 1);
}

} // namespace tarvik::note_transposers_test
