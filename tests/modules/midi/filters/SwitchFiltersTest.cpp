/*
 * Checks how the switch filters divide a MIDI stream between output 0 (passed) and output 1
 * (rejected). Most of it is tables of cases, each run through a shared helper that builds the
 * module, applies the settings and compares both outputs. The remaining tests cover what a table
 * row can't show: the numbering of the system switches, a switch changed between two blocks, and
 * the names and defaults of parameters.
 */
#include "modules/midi/filters/SwitchFilters.h"

#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::switch_filters_test {

using test::MIDICase;
using test::makeModule;

// Channel, message and system filters: every event leaves by exactly one
// output in input order, except a status byte below 0x80 in the message
// filter, which leaves by neither.
TEST(SwitchFilters, ChannelMessageAndSystemFiltersSplitByTheirSwitch)
{
    using MF = MIDIMessageFilter;
    // A row holds a title, the module maker, settings as {id, value}, the input as {offset,
    // status, data1, data2}, and the expected events of output 0 and then output 1. Channel
    // switches count from 0, so ids 0 and 8 turn off channels 1 and 9, and 0x98 is rejected. 0xF0
    // and 0xF8 have the same low four bits as those channels but still pass, since a system status
    // carries no channel. A velocity of 0x80 counts as 0 because only its low seven bits matter,
    // which makes that note-on a note-off.
    const std::vector<MIDICase> cases = {
        {"channel filter passes all at first", makeModule<MIDIChannelFilter>(), {},
         {{1, 0x90, 60, 100}, {2, 0xBF, 7, 1}, {3, 0xF8, 0, 0}},
         {{{1, 0x90, 60, 100}, {2, 0xBF, 7, 1}, {3, 0xF8, 0, 0}}, {}}},
        {"channels 1 and 9 off: system messages are no channel's", makeModule<MIDIChannelFilter>(), {{0, 0}, {8, 0}},
         {{1, 0x90, 60, 100}, {2, 0x98, 60, 100}, {3, 0xF0, 1, 2}, {4, 0xF8, 0, 0}, {5, 0xFF, 0, 0}, {6, 0xE1, 0, 64}},
         {{{3, 0xF0, 1, 2}, {4, 0xF8, 0, 0}, {5, 0xFF, 0, 0}, {6, 0xE1, 0, 64}}, {{1, 0x90, 60, 100}, {2, 0x98, 60, 100}}}},
        {"message filter note off takes velocity 0 note-ons", makeModule<MF>(), {{MF::NoteOff, 0}},
         {{1, 0x90, 60, 100}, {2, 0x90, 60, 0}, {3, 0x90, 60, 0x80}, {4, 0x83, 60, 40}, {5, 0x45, 1, 2}},
         {{{1, 0x90, 60, 100}}, {{2, 0x90, 60, 0}, {3, 0x90, 60, 0x80}, {4, 0x83, 60, 40}}}},
        {"message filter by kind", makeModule<MF>(),
         {{MF::NoteOn, 0}, {MF::PolyKeyPressure, 0}, {MF::ProgramChanges, 0}, {MF::PitchBend, 0}},
         {{1, 0x91, 60, 1}, {2, 0xA0, 60, 1}, {3, 0xB0, 1, 1}, {4, 0xC0, 1, 0}, {5, 0xD0, 1, 0}, {6, 0xE0, 0, 64},
          {7, 0xF0, 1, 0}, {8, 0x7F, 0, 0}},
         {{{3, 0xB0, 1, 1}, {5, 0xD0, 1, 0}, {7, 0xF0, 1, 0}},
          {{1, 0x91, 60, 1}, {2, 0xA0, 60, 1}, {4, 0xC0, 1, 0}, {6, 0xE0, 0, 64}}}},
        {"message filter system switch", makeModule<MF>(), {{MF::MiscSysex, 0}},
         {{1, 0xF8, 0, 0}, {2, 0xB0, 1, 1}}, {{{2, 0xB0, 1, 1}}, {{1, 0xF8, 0, 0}}}},
        {"sysex filter: only system common and real time", makeModule<MIDIMiscSysexFilter>(), {},
         {{1, 0x90, 60, 1}, {2, 0xB0, 1, 1}, {3, 0xF0, 1, 1}, {4, 0xF7, 0, 0}, {5, 0xF8, 0, 0}, {6, 0x10, 0, 0}},
         {{{5, 0xF8, 0, 0}}, {{1, 0x90, 60, 1}, {2, 0xB0, 1, 1}, {3, 0xF0, 1, 1}, {4, 0xF7, 0, 0}, {6, 0x10, 0, 0}}}},
        {"sysex filter clock off", makeModule<MIDIMiscSysexFilter>(), {{4, 0}},
         {{1, 0xF8, 0, 0}, {2, 0xFA, 0, 0}}, {{{2, 0xFA, 0, 0}}, {{1, 0xF8, 0, 0}}}},
    };
    for (const MIDICase& c : cases)
        test::runMIDICase(c);
}

// Switch ids follow the names, the undefined status bytes last.
TEST(SwitchFilters, SystemSwitchesInNameOrder)
{
    // The position in this list is the expected switch id. 0xF8 stands fifth and so has id 4, the
    // id that the "sysex filter clock off" row above turns off.
    const std::vector<int> order = {0xF1, 0xF2, 0xF3, 0xF6, 0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF, 0xF4, 0xF5, 0xF9, 0xFD};
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(MIDIMiscSysexFilter::switchOf(uint8_t(order[k])), int(k)) << order[k];
    // 0xF0 and 0xF7 have no switch. 0xB8 and 0x08 end in the same four bits as 0xF8, so they show
    // that the whole status byte decides, not just its low half.
    for (int status : {0xF0, 0xF7, 0xB8, 0x08})
        EXPECT_EQ(MIDIMiscSysexFilter::switchOf(uint8_t(status)), -1) << status;
}

// Note, range, velocity and controller filters.
TEST(SwitchFilters, NoteVelocityAndControllerFilters)
{
    const int noteOthers = MIDINoteFilter::kOthersToRejected;
    // The range bounds work in either order, and data1 of 60 | 0x80 is matched as note 60 yet
    // leaves unchanged. In the 64..127 velocity row, the release at offset 3 has velocity 0 but
    // passes because its note-on had 100; the one at offset 4 has 100 but is rejected because its
    // note-on on that channel had 20. By offset 5 note 60 is no longer held on channel 1, so that
    // release is judged by its own velocity, 100, and passes.
    const std::vector<MIDICase> cases = {
        {"new note filter rejects every note", makeModule<MIDINoteFilter>(), {},
         {{1, 0x90, 60, 100}, {2, 0x80, 0, 0}, {3, 0xB0, 64, 127}},
         {{{3, 0xB0, 64, 127}}, {{1, 0x90, 60, 100}, {2, 0x80, 0, 0}}}},
        {"note 60 on any channel; key pressure is no note", makeModule<MIDINoteFilter>(), {{60, 1}},
         {{1, 0x93, 60, 100}, {2, 0x83, 60, 0}, {3, 0x90, 61, 100}, {4, 0xA0, 60, 5}, {5, 0x90, 60 | 0x80, 1}},
         {{{1, 0x93, 60, 100}, {2, 0x83, 60, 0}, {4, 0xA0, 60, 5}, {5, 0x90, 60 | 0x80, 1}}, {{3, 0x90, 61, 100}}}},
        {"non-note messages to rejected", makeModule<MIDINoteFilter>(), {{60, 1}, {noteOthers, 1}},
         {{1, 0xC0, 1, 0}, {2, 0xB0, 1, 1}, {3, 0xE0, 0, 64}, {4, 0xF8, 0, 0}, {5, 0x90, 60, 1}},
         {{{5, 0x90, 60, 1}}, {{1, 0xC0, 1, 0}, {2, 0xB0, 1, 1}, {3, 0xE0, 0, 64}, {4, 0xF8, 0, 0}}}},
        {"range 72..60 passes 60..72", makeModule<MIDINoteFilterRange>(), {{0, 72}, {1, 60}},
         {{1, 0x90, 59, 1}, {2, 0x90, 60, 1}, {3, 0x81, 72, 0}, {4, 0x90, 73, 1}, {5, 0xB0, 1, 1}},
         {{{2, 0x90, 60, 1}, {3, 0x81, 72, 0}, {5, 0xB0, 1, 1}}, {{1, 0x90, 59, 1}, {4, 0x90, 73, 1}}}},
        {"range 64..64, others rejected", makeModule<MIDINoteFilterRange>(),
         {{0, 64}, {1, 64}, {MIDINoteFilterRange::OthersToRejected, 1}},
         {{1, 0x90, 63, 1}, {2, 0x90, 64, 1}, {3, 0x90, 65, 1}, {4, 0xF8, 0, 0}},
         {{{2, 0x90, 64, 1}}, {{1, 0x90, 63, 1}, {3, 0x90, 65, 1}, {4, 0xF8, 0, 0}}}},
        {"velocity 1..127: unknown releases by their own velocity", makeModule<MIDINoteVelocityFilter>(), {{0, 1}},
         {{1, 0x90, 61, 0}, {2, 0x80, 62, 0}, {3, 0x80, 63, 64}, {4, 0xB0, 7, 64}},
         {{{3, 0x80, 63, 64}}, {{1, 0x90, 61, 0}, {2, 0x80, 62, 0}, {4, 0xB0, 7, 64}}}},
        {"velocity 64..127: a release follows its note-on", makeModule<MIDINoteVelocityFilter>(), {{0, 64}},
         {{1, 0x90, 60, 100}, {2, 0x91, 60, 20}, {3, 0x90, 60, 0}, {4, 0x81, 60, 100}, {5, 0x80, 60, 100}},
         {{{1, 0x90, 60, 100}, {3, 0x90, 60, 0}, {5, 0x80, 60, 100}}, {{2, 0x91, 60, 20}, {4, 0x81, 60, 100}}}},
        {"new CC filter rejects every controller", makeModule<MIDICCFilter>(), {},
         {{1, 0xB0, 7, 1}, {2, 0x90, 60, 1}}, {{{2, 0x90, 60, 1}}, {{1, 0xB0, 7, 1}}}},
        {"sustain pedal of every channel", makeModule<MIDICCFilter>(), {{64, 1}, {MIDICCFilter::kOthersToRejected, 1}},
         {{1, 0xB0, 64, 127}, {2, 0xBF, 64, 0}, {3, 0xB0, 65, 127}, {4, 0xC0, 64, 0}},
         {{{1, 0xB0, 64, 127}, {2, 0xBF, 64, 0}}, {{3, 0xB0, 65, 127}, {4, 0xC0, 64, 0}}}},
    };
    for (const MIDICase& c : cases)
        test::runMIDICase(c);
}

// A switch changed while a note is held: its note-off leaves by the other
// output (no note is tracked).
TEST(SwitchFilters, SwitchChangeMidNoteMovesTheNoteOff)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIChannelFilter);
    bench.addMIDI(0, 1, 0x92, 60, 100);
    // Offsets count from the start of the run: with 64-sample blocks, 65 falls in the second
    // block, after the switch has changed.
    bench.addMIDI(0, 65, 0x82, 60, 0);
    bench.runBlocks(1);
    // Parameter 2 is the switch of channel 3, the channel of status 0x92 and 0x82.
    bench.setParameter(2, 0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (std::vector<std::vector<int>>{{1, 0x92, 60, 100}}));
    // The note-on has already left by output 0, so neither output sees the whole note. A receiver
    // on output 0 alone would keep it sounding.
    EXPECT_EQ(test::sentOn(bench, 1), (std::vector<std::vector<int>>{{65, 0x82, 60, 0}}));
}

// Names and shapes of the switches that patches and panels rely on.
TEST(SwitchFilters, SwitchNamesAndDefaults)
{
    test::ModuleBench notes(48000, 64);
    Nodlet& n = notes.load(new MIDINoteFilter);
    // The octave is the note number divided by 12, so 60 gives C5 and 0 gives C0. The number is
    // padded to three places, and those spaces are part of the name.
    EXPECT_EQ(n.getParameter(60)->getName(), "C5 Note: 60");
    EXPECT_EQ(n.getParameter(0)->getName(), "C0 Note:  0");
    test::ModuleBench controllers(48000, 64);
    Nodlet& cc = controllers.load(new MIDICCFilter);
    EXPECT_EQ(cc.getParameter(7)->getName(), " CC#  7 : Channel Volume");
    // Id 128 comes straight after the controller switches 0..127.
    EXPECT_EQ(cc.getParameter(128)->getName(), "Send non-CC messages to rejected output");
    test::ModuleBench channels(48000, 64);
    Nodlet& ch = channels.load(new MIDIChannelFilter);
    EXPECT_EQ(ch.getParameter(15)->getName(), "Channel 16");
    // Channel switches start on, unlike the note and CC switches, which start off and reject.
    EXPECT_EQ(channels.parameter(15), 1.0);
    test::ModuleBench range(48000, 64);
    range.load(new MIDINoteFilterRange);
    EXPECT_EQ(range.parameterInt(MIDINoteFilterRange::MaxNote), 127);
}

} // namespace tarvik::switch_filters_test
