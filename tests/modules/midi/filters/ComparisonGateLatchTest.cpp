/*
 * Feeds short MIDI streams through the comparison filter, the signal gate, the note latch and the
 * controller value scaler, and compares what leaves with written lists. A case holds a label, a
 * module factory, parameter settings, the events sent in and one expected list per output; an
 * event reads as position, status, data 1, data 2. The filter and the gate also need a signal,
 * which a callback puts on input 0 of the bench. Their first list is what passes and their second
 * what is rejected, so a lost message fails a case just as a misrouted one does.
 */
#include "modules/math/logic/LogicCondition.h"
#include "modules/midi/filters/GateLatchScaler.h"
#include "modules/midi/filters/MIDIComparisonFilter.h"

#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::comparison_gate_latch_test {

using test::MIDICase;
using test::makeModule;
using CF = MIDIComparisonFilter;

// The comparison filter against a constant reference: the message on the
// left of the operator, messages without the chosen number rejected at once.
TEST(ComparisonFilter, ComparesTheChosenNumberWithTheSignal)
{
    // The reference is kept beside the case because the right side of the comparison arrives as a
    // signal, not as a parameter setting.
    struct Row {
        Sample reference;
        MIDICase c;
    };
    // A program change has a number but no value: 0xC0 10 passes below 60, yet 0xC0 100 is
    // rejected at >= 64, where channel pressure 100 passes. The value is read without its top bit,
    // so 0xBF counts as 63 and fails. Pitch bend joins both bytes into 14 bits: 0x40 * 128 + 0 =
    // 8192, and a low byte of 1 gives 8193. The last three rows leave the source at its default,
    // which compares the note number 5 or 6 and not the velocity 1.
    const std::vector<Row> rows = {
        {60, {"number < 60", makeModule<CF>(), {{CF::Source, CF::Number}, {CF::Operator, LogicCondition::Less}},
              {{1, 0x90, 59, 1}, {2, 0x80, 60, 0}, {3, 0xC0, 10, 0}, {4, 0xD0, 1, 0}, {5, 0xE0, 0, 0}, {6, 0xF2, 1, 1}},
              {{{1, 0x90, 59, 1}, {3, 0xC0, 10, 0}}, {{2, 0x80, 60, 0}, {4, 0xD0, 1, 0}, {5, 0xE0, 0, 0}, {6, 0xF2, 1, 1}}}}},
        {64, {"value >= 64", makeModule<CF>(), {{CF::Source, CF::Value}, {CF::Operator, LogicCondition::GreaterOrEqual}},
              {{1, 0xB0, 1, 64}, {2, 0xB0, 1, 63}, {3, 0xC0, 100, 0}, {4, 0xD0, 100, 0}, {5, 0xF8, 0, 0}, {6, 0xA0, 1, 0xBF}},
              {{{1, 0xB0, 1, 64}, {4, 0xD0, 100, 0}}, {{2, 0xB0, 1, 63}, {3, 0xC0, 100, 0}, {5, 0xF8, 0, 0}, {6, 0xA0, 1, 0xBF}}}}},
        {8192, {"pitch bend centre == 8192", makeModule<CF>(), {{CF::Source, CF::Value}, {CF::Operator, LogicCondition::Equal}},
                {{1, 0xE0, 0x00, 0x40}, {2, 0xE0, 0x01, 0x40}}, {{{1, 0xE0, 0x00, 0x40}}, {{2, 0xE0, 0x01, 0x40}}}}},
        {0, {"channel == 0; system messages have no channel", makeModule<CF>(),
             {{CF::Source, CF::Channel}, {CF::Operator, LogicCondition::Equal}},
             {{1, 0x90, 60, 1}, {2, 0x91, 60, 1}, {3, 0xF0, 0, 0}, {4, 0xF8, 0, 0}},
             {{{1, 0x90, 60, 1}}, {{2, 0x91, 60, 1}, {3, 0xF0, 0, 0}, {4, 0xF8, 0, 0}}}}},
        {0, {"below 0x80 compares as -1", makeModule<CF>(), {{CF::Source, CF::Channel}, {CF::Operator, LogicCondition::Less}},
             {{1, 0x45, 0, 0}, {2, 0x90, 0, 0}}, {{{1, 0x45, 0, 0}}, {{2, 0x90, 0, 0}}}}},
        {5, {"different", makeModule<CF>(), {{CF::Operator, LogicCondition::Different}},
             {{1, 0x90, 5, 1}, {2, 0x90, 6, 1}}, {{{2, 0x90, 6, 1}}, {{1, 0x90, 5, 1}}}}},
        {5, {"greater", makeModule<CF>(), {{CF::Operator, LogicCondition::Greater}},
             {{1, 0x90, 5, 1}, {2, 0x90, 6, 1}}, {{{2, 0x90, 6, 1}}, {{1, 0x90, 5, 1}}}}},
        {5, {"less or equal", makeModule<CF>(), {{CF::Operator, LogicCondition::LessOrEqual}},
             {{1, 0x90, 5, 1}, {2, 0x90, 6, 1}}, {{{1, 0x90, 5, 1}}, {{2, 0x90, 6, 1}}}}},
    };
    for (const Row& row : rows)
        test::runMIDICase(row.c, [&](test::ModuleBench& b) { b.setInputConstant(0, row.reference); });
}

// The reference is read at each event's own position.
TEST(ComparisonFilter, ReadsTheSignalAtTheEvent)
{
    // Note 60 meets 0 at sample 0 and 100 at sample 40, so Less fails once and holds once within a
    // single block. A reference read once per block would send both events to the same output.
    std::vector<Sample> reference(64, Sample(0));
    reference[40] = Sample(100);
    test::runMIDICase({"moving reference", makeModule<CF>(), {{CF::Operator, LogicCondition::Less}},
                       {{0, 0x90, 60, 1}, {40, 0x90, 60, 1}}, {{{40, 0x90, 60, 1}}, {{0, 0x90, 60, 1}}}},
                      [&](test::ModuleBench& b) { b.setInput(0, reference); });
}

// The gate passes exactly at 1.0, read at each event's position.
TEST(MIDIGate, PassesWhereTheSignalIsOne)
{
    // Sample 6 stays 0, sample 7 lies above 1 and sample 8 between 0 and 1, so a test for "not
    // zero" or "at least 1" would let a wrong message through. Controller and clock messages are
    // gated just like notes.
    std::vector<Sample> gate(64, Sample(0));
    gate[5] = Sample(1.0);
    gate[7] = Sample(2.0);
    gate[8] = Sample(0.5);
    test::runMIDICase({"gate", makeModule<MIDIGate>(), {},
                       {{5, 0x90, 60, 1}, {6, 0x90, 60, 1}, {7, 0xB0, 1, 1}, {8, 0xF8, 0, 0}},
                       {{{5, 0x90, 60, 1}}, {{6, 0x90, 60, 1}, {7, 0xB0, 1, 1}, {8, 0xF8, 0, 0}}}},
                      [&](test::ModuleBench& b) { b.setInput(0, gate); });
}

// The latch: every second press releases, on the channel the note was
// latched on; All Notes Off releases ascending on the stored channels.
TEST(MIDINoteLatch, SecondPressReleasesAndAllNotesOffClears)
{
    // A release leaves as a note-on with velocity 0, while incoming note-offs, in either form, are
    // swallowed. In the second case 60 is latched after 64 but released before it, each on its own
    // channel, although controller 123 arrives on another one; the press at 4 sounds again, which
    // shows that the latch was emptied. The last case expects one empty list: the latch has a
    // single output, and what it does not use is not passed on.
    const std::vector<MIDICase> cases = {
        {"press, release, press, release", makeModule<MIDINoteLatch>(), {},
         {{1, 0x90, 60, 90}, {2, 0x80, 60, 0}, {3, 0x90, 60, 70}, {4, 0x90, 60, 0}},
         {{{1, 0x90, 60, 90}, {3, 0x90, 60, 0}}}},
        {"all notes off on any channel", makeModule<MIDINoteLatch>(), {},
         {{1, 0x91, 64, 90}, {2, 0x92, 60, 90}, {3, 0xB5, 123, 0}, {4, 0x90, 60, 50}},
         {{{1, 0x91, 64, 90}, {2, 0x92, 60, 90}, {3, 0x92, 60, 0}, {3, 0x91, 64, 0}, {4, 0x90, 60, 50}}}},
        {"second press on another channel ends the note where it sounds", makeModule<MIDINoteLatch>(), {},
         {{1, 0x93, 60, 90}, {2, 0x95, 60, 90}}, {{{1, 0x93, 60, 90}, {2, 0x93, 60, 0}}}},
        {"other messages and bad note numbers dropped", makeModule<MIDINoteLatch>(), {},
         {{1, 0xE0, 0, 64}, {2, 0xB0, 64, 127}, {3, 0x90, 0xC0, 90}, {4, 0xF8, 0, 0}}, {{}}},
    };
    for (const MIDICase& c : cases)
        test::runMIDICase(c);
}

// The scaler maps 0..127 onto the range in either order; other messages pass.
TEST(MIDICCValueScaler, MapsValuesIntoTheRange)
{
    using S = MIDICCValueScaler;
    // With 100 and 20 the bounds are sorted first, so value 0 gives 20 and 127 gives 100. Equal
    // bounds are a valid range of one value: both 0 and 0xFF come out as 64. The note-on with
    // velocity 127 keeps it, since only controller values are scaled.
    const std::vector<MIDICase> cases = {
        {"0..127 is the identity", makeModule<S>(), {},
         {{1, 0xB0, 1, 0}, {2, 0xB0, 1, 64}, {3, 0xB3, 1, 127}}, {{{1, 0xB0, 1, 0}, {2, 0xB0, 1, 64}, {3, 0xB3, 1, 127}}}},
        {"100..20 is not inverted", makeModule<S>(), {{S::LowestValue, 100}, {S::HighestValue, 20}},
         {{1, 0xB0, 1, 0}, {2, 0xB0, 1, 127}, {3, 0x90, 60, 127}}, {{{1, 0xB0, 1, 20}, {2, 0xB0, 1, 100}, {3, 0x90, 60, 127}}}},
        {"64..64", makeModule<S>(), {{S::LowestValue, 64}, {S::HighestValue, 64}},
         {{1, 0xB0, 1, 0}, {2, 0xB0, 1, 0xFF}}, {{{1, 0xB0, 1, 64}, {2, 0xB0, 1, 64}}}},
    };
    for (const MIDICase& c : cases)
        test::runMIDICase(c);
}

} // namespace tarvik::comparison_gate_latch_test
