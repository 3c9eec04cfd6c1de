/*
 * Checks the modules that replace note numbers at random, turn note-offs into note-ons or the
 * reverse, and map velocities through a table. Scripted draws make the random targets predictable,
 * so the shuffler's rows can name exact notes. Both tables use the shared step runner with a new
 * module per case; the shuffler's loop is written out here because each case also restarts the
 * draws.
 */
#include "modules/midi/transposers/NoteRemappers.h"

#include "modules/common/RealtimeRandom.h"
#include "modules/midi/transposers/NoteStepRun.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::note_remappers_test {

using test::msg;
using test::setTo;

constexpr int32_t kTop = RealtimeRandom::kMax;

// Each case draws 0, the top but one, the top, half the top, in turn.
TEST(NoteRemappers, ShufflerCaseTable)
{
    auto shuffler = [] { return static_cast<Nodlet*>(new MIDINoteShuffler); };
    using P = MIDINoteShuffler;
    // A draw is scaled onto the span and truncated: 0 gives 48, kTop - 1 falls just short of 72
    // and gives 71, and kTop gives 72. In the last case the repeated note-on takes no draw, which
    // shows in the later note getting 126 from the second draw.
    const std::vector<test::NoteCase> cases = {
        {"60..60: everything on 60", shuffler,
         {setTo(P::LowestNote, 60), setTo(P::HighestNote, 60), msg(0x90, 10, 100), msg(0x80, 10, 0),
          msg(0x90, 99, 1), msg(0x90, 99, 0)},
         {{0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 1}, {0x90, 60, 0}}},
        {"72..48: targets in 48..71, 72 only at the top draw", shuffler,
         {setTo(P::LowestNote, 72), setTo(P::HighestNote, 48), msg(0x90, 1, 100), msg(0x90, 2, 100),
          msg(0x90, 3, 100), msg(0x80, 2, 0), msg(0x80, 1, 0), msg(0x80, 3, 0)},
         {{0x90, 48, 100}, {0x90, 71, 100}, {0x90, 72, 100}, {0x80, 71, 0}, {0x80, 48, 0}, {0x80, 72, 0}}},
        {"the same note on two channels ends both targets", shuffler,
         {msg(0x90, 64, 100), msg(0x91, 64, 100), msg(0x80, 64, 0), msg(0x81, 64, 0)},
         {{0x90, 0, 100}, {0x91, 126, 100}, {0x80, 0, 0}, {0x81, 126, 0}}},
        {"a repeated note-on keeps its target; unmapped note-offs are dropped", shuffler,
         {msg(0x80, 64, 0), msg(0x90, 64, 100), msg(0x90, 64, 90), msg(0x80, 64, 0), msg(0x80, 64, 0),
          msg(0xB0, 64, 1), msg(0x90, 64, 80)},
         {{0x90, 0, 100}, {0x90, 0, 90}, {0x80, 0, 0}, {0xB0, 64, 1}, {0x90, 126, 80}}},
    };
    for (const test::NoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must exist before the module runs, and is built inside the loop so that each case begins
        // at draw 0.
        test::ScriptedRandom draws({0, kTop - 1, kTop, kTop / 2});
        EXPECT_EQ(test::runSteps(c.make(), c.steps), c.sent);
    }
}

TEST(NoteRemappers, NoteOffOnAndVelocityCaseTable)
{
    auto offToOn = [] { return static_cast<Nodlet*>(new MIDINoteOffToNoteOn(0)); };
    auto onToOff = [] { return static_cast<Nodlet*>(new MIDINoteOffToNoteOn(1)); };
    auto onCurve = [] { return static_cast<Nodlet*>(new MIDINoteVelocityRemapper(0)); };
    auto offCurve = [] { return static_cast<Nodlet*>(new MIDINoteVelocityRemapper(1)); };
    // In MIDI a note-on with velocity 0 is a note-off, so a result meant as a note-on carries at
    // least 1: 0x83 with velocity 0 becomes 0x93 with 1. In the velocity remapper the parameter id
    // is the incoming velocity and its value the outgoing one, so setTo(100, 0) maps 100 to 0.
    test::runCases({
        {"off to on", offToOn,
         {msg(0x83, 60, 0), msg(0x83, 60, 64), msg(0x93, 60, 0), msg(0x93, 60, 5), msg(0xB3, 60, 0)},
         {{0x93, 60, 1}, {0x93, 60, 64}, {0x93, 60, 1}, {0x93, 60, 5}, {0xB3, 60, 0}}},
        {"on to off", onToOff,
         {msg(0x90, 60, 100), msg(0x90, 60, 0), msg(0x80, 60, 30), msg(0xE0, 60, 1)},
         {{0x80, 60, 100}, {0x90, 60, 0}, {0x80, 60, 30}, {0xE0, 60, 1}}},
        {"identity curve", onCurve,
         {msg(0x90, 60, 100), msg(0x80, 60, 100), msg(0x90, 60, 0)},
         {{0x90, 60, 100}, {0x80, 60, 100}, {0x90, 60, 0}}},
        {"note-on curve: entry 0 acts as 1, releases untouched", onCurve,
         {setTo(100, 0), setTo(0, 50), msg(0x90, 60, 100), msg(0x80, 60, 100), msg(0x90, 60, 0)},
         {{0x90, 60, 1}, {0x80, 60, 100}, {0x90, 60, 0}}},
        {"release curve: entry 0 stays 0, note-ons untouched", offCurve,
         {setTo(100, 0), setTo(0, 50), msg(0x80, 60, 100), msg(0x80, 61, 0), msg(0x90, 60, 100), msg(0x90, 60, 0)},
         {{0x80, 60, 0}, {0x80, 61, 50}, {0x90, 60, 100}, {0x90, 60, 0}}},
    });
}

// The note-off forms offer no window, presets or randomize.
TEST(NoteRemappers, NoteOffFormsHaveNoWindowOrPresets)
{
    for (int32_t form : {0, 1}) {
        MIDINoteOffToNoteOn module(form);
        EXPECT_EQ(module.getGUIType(), Nodlet::GUINone);
        // Compared as a whole, so a flag gained or lost by either constructor form fails here.
        EXPECT_EQ(module.getFlags(), 76);
    }
}

} // namespace tarvik::note_remappers_test
