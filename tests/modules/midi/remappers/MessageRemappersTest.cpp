/*
 * Tests the two modules that turn one kind of MIDI message into another, by comparing the full
 * list of messages leaving a ModuleBench. MIDIMessageRemapper has one choice for each incoming
 * kind, and a table of cases covers its conversions and the positions of the releases it adds.
 * MIDIMessageRemapperToPitchbend picks one source field and looks its byte up in a table of bend
 * values.
 */
#include "modules/midi/remappers/MessageRemappers.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarvik::message_remappers_test {

using Sent = std::vector<std::vector<int>>;
using P = MIDIMessageRemapper::Param;

struct RemapCase {
    const char* what;
    // Pairs of parameter id and choice index. Each kind has its own list of choices, so an index
    // has no fixed meaning: bend is 6 for notes but 2 for pressure.
    std::vector<std::pair<int, int>> modes;
    Sent in;  // position, status, data 1, data 2
    Sent out;
};

// Each case: a new remapper with some modes chosen, messages in, what
// leaves (positions within the first block).
TEST(MessageRemappers, RemapperTurnsKindsIntoKinds)
{
    // A conversion to a note first releases that note one sample earlier: a CC at 10 gives a
    // release at 9 and a note at 10. At position 0 there is no earlier sample, so the release
    // stays at 0 and the note moves to 1. A resulting velocity of 0 sends just the release.
    // Programs turned into notes instead release the channel's previous note, so the first one has
    // nothing to release. A bend splits into data 2 for controller 0 and data 1 for controller 32.
    const std::vector<RemapCase> cases = {
        {"defaults pass channel messages, drop system ones",
         {},
         {{1, 0x90, 60, 100}, {2, 0xB0, 7, 1}, {3, 0xA0, 1, 2}, {4, 0xC0, 5, 0}, {5, 0xD0, 9, 0}, {6, 0xE0, 1, 2},
          {7, 0xF8, 0, 0}, {8, 0xF2, 1, 2}, {9, 0xF0, 1, 0}},
         {{1, 0x90, 60, 100}, {2, 0xB0, 7, 1}, {3, 0xA0, 1, 2}, {4, 0xC0, 5, 0}, {5, 0xD0, 9, 0}, {6, 0xE0, 1, 2}}},
        {"CC to note", {{P::CCMode, 0}}, {{10, 0xB2, 60, 100}}, {{9, 0x92, 60, 0}, {10, 0x92, 60, 100}}},
        {"CC to note at 0", {{P::CCMode, 0}}, {{0, 0xB2, 60, 100}}, {{0, 0x92, 60, 0}, {1, 0x92, 60, 100}}},
        {"CC value 0 to a release", {{P::CCMode, 0}}, {{10, 0xB2, 60, 0}}, {{10, 0x92, 60, 0}}},
        {"note velocity to bend", {{P::NoteMode, 6}}, {{1, 0x90, 60, 100}, {2, 0x80, 60, 64}},
         {{1, 0xE0, 100, 100}, {2, 0xE0, 0, 0}}},
        {"note swapped", {{P::NoteMode, 9}}, {{5, 0x91, 60, 100}, {8, 0x81, 60, 0}, {9, 0x91, 0, 100}},
         {{4, 0x91, 100, 0}, {5, 0x91, 100, 60}, {7, 0x91, 0, 0}, {8, 0x91, 0, 60}, {9, 0x91, 100, 0}}},
        {"CC swapped", {{P::CCMode, 9}}, {{1, 0xB3, 7, 100}}, {{1, 0xB3, 100, 7}}},
        {"aftertouch to channel pressure", {{P::AftertouchMode, 8}}, {{1, 0xA4, 60, 33}}, {{1, 0xD4, 33, 0}}},
        {"bend to 14-bit bank select", {{P::PitchbendMode, 4}}, {{3, 0xE4, 0x21, 0x40}},
         {{3, 0xB4, 0, 0x40}, {3, 0xB4, 32, 0x21}}},
        {"bend to program", {{P::PitchbendMode, 0}}, {{1, 0xE0, 0, 64}, {2, 0xE0, 127, 127}},
         {{1, 0xC0, 64, 0}, {2, 0xC0, 127, 0}}},
        {"pressure to bend", {{P::PressureMode, 2}}, {{1, 0xD5, 127, 0}}, {{1, 0xE5, 127, 127}}},
        {"program to bank select LSB", {{P::ProgramMode, 5}}, {{1, 0xC2, 0x85, 0}}, {{1, 0xB2, 32, 5}}},
        {"program to note, per channel",
         {{P::ProgramMode, 3}},
         {{0, 0xC0, 5, 0}, {0, 0xC3, 9, 0}, {6, 0xC0, 7, 0}, {8, 0xC3, 10, 0}},
         {{0, 0x90, 5, 127}, {0, 0x93, 9, 127}, {5, 0x90, 5, 0}, {6, 0x90, 7, 127}, {7, 0x93, 9, 0}, {8, 0x93, 10, 127}}},
    };
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The program case depends on the last note of each channel, so every case starts with a
        // new module.
        test::ModuleBench bench(48000, 64);
        bench.load(new MIDIMessageRemapper);
        for (auto [id, mode] : c.modes)
            bench.setParameter(id, mode);
        for (const auto& m : c.in)
            bench.addMIDI(0, uint64_t(m[0]), uint8_t(m[1]), uint8_t(m[2]), uint8_t(m[3]));
        bench.runBlocks(1);
        EXPECT_EQ(test::sentOn(bench, 0), c.out);
    }
}

// The choices' maxima and the default of each kind.
TEST(MessageRemappers, RemapperDeclaresSixChoices)
{
    MIDIMessageRemapper r;
    // A maximum of 9 means ten choices, as indices start at 0. The defaults are the choices that
    // leave each channel message as it is, which the first remapping case shows in use.
    const int maxima[] = {9, 9, 9, 5, 4, 2};
    const int defaults[] = {0, 1, 2, 0, 2, 1};
    for (int id = 0; id < 6; ++id) {
        Parameter* p = r.getParameter(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getMax(), maxima[id]) << id;
        // Starting from -1, which is no valid choice, makes a read that stores nothing fail.
        int v = -1;
        p->getValue(v);
        EXPECT_EQ(v, defaults[id]) << id;
    }
    EXPECT_EQ(r.getParameter(P::NoteMode)->getChoices()[9], "Note (Number and Velocity Swapped)");
    EXPECT_EQ(r.getParameter(P::AftertouchMode)->getChoices()[3], "Aftertouch Number to Program Change");
}

// Source and table: the default table puts the byte into data 2; entries
// move the bend; pairs not chosen are dropped.
TEST(MessageRemappers, ToPitchbendReadsTheChosenField)
{
    using Q = MIDIMessageRemapperToPitchbend;
    // The entry for byte b has id 1 + b, so id 1 serves byte 0 and id 65 serves byte 64.
    MIDIMessageRemapperToPitchbend fresh;
    EXPECT_EQ(fresh.getParameter(1)->getName(), "Value for   0");
    int v = 1;
    fresh.getParameter(65)->getValue(v);
    EXPECT_EQ(v, 0);
    fresh.getParameter(1)->getValue(v);
    EXPECT_EQ(v, -8192);

    test::ModuleBench bench(48000, 64);
    bench.load(new MIDIMessageRemapperToPitchbend);
    bench.setParameter(Q::Source, Q::CCValue);
    bench.addMIDI(0, 1, 0xB1, 7, 100);
    bench.addMIDI(0, 2, 0x90, 60, 100);
    bench.addMIDI(0, 3, 0xE0, 0, 64);
    bench.runBlocks(1);
    // Byte 100 stands for bend (100 - 64) * 128 = 4608. Adding 8192 gives 12800 = 100 * 128, so
    // data 1 is 0 and data 2 is 100. The channel comes from the incoming message.
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0xE1, 0, 100}}));

    bench.clearOutputs();
    bench.setParameter(1 + 100, 8191);
    bench.addMIDI(0, 64 + 1, 0xB1, 7, 100);
    // This block must run before the source changes, or the control change at 65 would be dropped
    // like the one at 131.
    bench.runBlocks(1);
    bench.setParameter(Q::Source, Q::NoteVelocity);
    bench.setParameter(1 + 64, -8192);
    bench.addMIDI(0, 128 + 2, 0x80, 60, 64);
    bench.addMIDI(0, 128 + 3, 0xB1, 7, 100);
    bench.runBlocks(1);
    // The ends of the range map to the ends of the 14-bit value: 8191 + 8192 = 16383 gives 127,
    // 127 and -8192 gives 0, 0.
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{65, 0xE1, 127, 127}, {130, 0xE0, 0, 0}}));
}

} // namespace tarvik::message_remappers_test
