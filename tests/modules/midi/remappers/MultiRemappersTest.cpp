/*
 * Runs three MIDI remappers, for controller numbers, note numbers and channels, in which parameter
 * n holds the value that replaces n. The message tests load a module into a bench, set entries as
 * parameters, queue events by sample position, run blocks and compare what leaves. The refresh and
 * declaration tests work on a module directly, without a bench. The case structs carry factories,
 * so each case starts from default entries.
 */
#include "modules/midi/remappers/MultiRemappers.h"

#include "model/parameters/Parameter.h"
#include "model/tables/MIDIControllerNames.h"
#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::multi_remappers_test {

using Sent = std::vector<std::vector<int>>;

struct RemapCase {
    const char* what;
    std::function<Nodlet*()> make;
    // Ids and values count from 0 for channels too: {0, 9} turns status 0x90 into 0x99.
    std::vector<std::pair<int, int>> entries;  // parameter id -> value
    // Held as int for easy comparison, but cast to uint8_t before sending, so each must lie in 0
    // to 255.
    std::vector<int> in;                       // status, data 1, data 2
    std::vector<int> out;                      // status, data 1, data 2
};

// Each case: a new module with some entries set, one message in, what
// leaves. System messages and data bytes above 127 included.
TEST(MultiRemappers, RemapOneFieldThroughTheTable)
{
    auto cc = [] { return static_cast<Nodlet*>(new MIDICCRemapperMulti); };
    auto note = [] { return static_cast<Nodlet*>(new MIDINoteRemapperMulti); };
    auto channel = [] { return static_cast<Nodlet*>(new MIDIChannelRemapperMulti); };
    // The pass-through cases set the very entry that a missing status check would hit. Clock 0xF8
    // has low nibble 8, so with 8 -> 0 it would leave as 0xF0 if it were taken for a channel
    // message. The masked cases look up the low seven bits: 0x87 becomes 7 and finds 11, 60 + 128
    // becomes 60 and finds 62.
    const std::vector<RemapCase> cases = {
        {"cc identity", cc, {}, {0xB3, 7, 100}, {0xB3, 7, 100}},
        {"cc remapped", cc, {{7, 11}}, {0xB3, 7, 0x64}, {0xB3, 11, 0x64}},
        {"cc other entry", cc, {{7, 11}}, {0xB3, 8, 0x64}, {0xB3, 8, 0x64}},
        {"cc note passes", cc, {{60, 1}}, {0x90, 60, 100}, {0x90, 60, 100}},
        {"cc data above 127 masked", cc, {{7, 11}}, {0xB0, 0x87, 5}, {0xB0, 11, 5}},
        {"cc clock passes", cc, {{0x78, 1}}, {0xF8, 0x78, 0}, {0xF8, 0x78, 0}},
        {"note on", note, {{60, 62}}, {0x90, 60, 100}, {0x90, 62, 100}},
        {"note off", note, {{60, 62}}, {0x80, 60, 0}, {0x80, 62, 0}},
        {"poly aftertouch passes", note, {{60, 62}}, {0xA0, 60, 30}, {0xA0, 60, 30}},
        {"note above 127 masked", note, {{60, 62}}, {0x95, 60 + 128, 1}, {0x95, 62, 1}},
        {"note sysex passes", note, {{60, 62}}, {0xF0, 60, 1}, {0xF0, 60, 1}},
        {"channel note on", channel, {{0, 9}}, {0x90, 60, 100}, {0x99, 60, 100}},
        {"channel pitch bend", channel, {{14, 2}}, {0xEE, 1, 2}, {0xE2, 1, 2}},
        {"channel clock passes", channel, {{8, 0}}, {0xF8, 0, 0}, {0xF8, 0, 0}},
        {"channel stop passes", channel, {{12, 3}}, {0xFC, 0, 0}, {0xFC, 0, 0}},
    };
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench per case keeps entries and output from one case out of the next.
        test::ModuleBench bench(48000, 64);
        bench.load(c.make());
        for (auto [id, value] : c.entries)
            bench.setParameter(id, value);
        MIDIEvent e;
        e.status = uint8_t(c.in[0]);
        e.data1 = uint8_t(c.in[1]);
        e.data2 = uint8_t(c.in[2]);
        // The fields from here on are not remapped. Distinct nonzero values make the test fail if
        // a remapper builds a new event and forgets to copy one.
        e.data3 = 9;
        e.cents = 0.25f;
        e.passThrough64 = 0x1122334455667788ull;
        e.passThrough32 = 0xCAFE;
        bench.addMIDI(0, 5, e);
        bench.runBlocks(1);
        // Fatal, because the next line indexes element 0.
        ASSERT_EQ(bench.midiOutput(0).size(), 1u);
        const MIDIEvent& o = bench.midiOutput(0)[0];
        // The outer parentheses stop the preprocessor from splitting the braced list at its
        // commas.
        EXPECT_EQ((std::vector<int>{o.status, o.data1, o.data2}), c.out);
        EXPECT_EQ(o.offset, 5);
        EXPECT_EQ(o.data3, 9);
        EXPECT_EQ(o.cents, 0.25f);
        EXPECT_EQ(o.passThrough64, 0x1122334455667788ull);
        EXPECT_EQ(o.passThrough32, 0xCAFEu);
    }
}

// Changing an entry while a note is held sends its note-off to the new
// target (the table follows the parameter, nothing is remembered).
TEST(MultiRemappers, NoteOffFollowsTheTableOfItsBlock)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDINoteRemapperMulti);
    bench.setParameter(60, 62);
    bench.addMIDI(0, 1, 0x90, 60, 100);
    bench.runBlocks(1);
    bench.setParameter(60, 64);
    // Positions count from the first block, so 64 + 1 is offset 1 of the second block, which runs
    // after the entry has changed to 64.
    bench.addMIDI(0, 64 + 1, 0x80, 60, 0);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0x90, 62, 100}, {65, 0x80, 64, 0}}));
}

// With the link on, one entry moves every entry whole octaves away by the
// same offset where it fits; targets out of range keep their entries. With
// the link off only the edited entry changes.
TEST(MultiRemappers, OctaveLinkMovesOctavesThatFit)
{
    test::ModuleBench bench(48000, 64);
    auto& remapper = bench.load(new MIDINoteRemapperMulti);
    // Must be on before the edit below, since linking happens when an entry is changed.
    bench.setParameter(MIDINoteRemapperMulti::OctaveLink, 1);
    bench.setParameter(60, 62);
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(bench.parameterInt(n), n % 12 == 0 ? n + 2 : n) << n;
    // The offset is now 55 - 60 = -5, so 12 goes to 7 and 120 to 115. Entry 0 would need -5 and
    // keeps the 2 from the edit before.
    bench.setParameter(60, 55);
    EXPECT_EQ(bench.parameterInt(12), 7);
    EXPECT_EQ(bench.parameterInt(0), 2);  // -5 does not fit: unchanged
    EXPECT_EQ(bench.parameterInt(120), 115);
    // entry() reads the module's own table and parameterInt() the parameter; linked entries must
    // agree in both, not just the edited one.
    EXPECT_EQ(remapper.entry(12), 7);
    EXPECT_EQ(remapper.entry(120), 115);

    bench.setParameter(MIDINoteRemapperMulti::OctaveLink, 0);
    bench.setParameter(60, 70);
    // Still 48 - 5 from the last linked edit; with the link on, the +10 would have made it 58.
    EXPECT_EQ(bench.parameterInt(48), 43);
    EXPECT_EQ(remapper.entry(60), 70);
}

// A preset or patch load (a full refresh) fills the table without linking.
TEST(MultiRemappers, FullRefreshReadsEveryEntryWithoutLinking)
{
    MIDINoteRemapperMulti remapper;
    remapper.getParameter(MIDINoteRemapperMulti::OctaveLink)->setValue(true);
    remapper.getParameter(30)->setValue(31.0);
    remapper.getParameter(100)->setValue(5.0);
    // One notification for all parameters, with no single parameter named, stands for the load.
    remapper.parameterChanged(Nodlet::AllParameters, nullptr);
    EXPECT_EQ(remapper.entry(30), 31);
    EXPECT_EQ(remapper.entry(100), 5);
    // Entry 42 is one octave above 30, so linking its +1 would give 43. Starting from 0 also
    // exposes a read that fails.
    int linked = 0;
    remapper.getParameter(42)->getValue(linked);
    EXPECT_EQ(linked, 42);
}

struct DeclCase {
    std::function<Nodlet*()> make;
    const char* typeId;
    const char* display;
    // Serves as the number of entries, the length of the choice list and, less one, the
    // parameter's maximum.
    int entries;
    // Used both as parameter id and as index into the choices, since choice n stands for value n.
    int probe;
    const char* probeName;
    // Differs from the name only for controllers, where the choice adds the controller's title.
    const char* probeChoice;
    const char* listKey;
};

// Entry n is a choice of the whole shared list, default n, with the cached
// list key; names and choices exactly as shown.
TEST(MultiRemappers, DeclareEntriesOverOneSharedList)
{
    const std::vector<DeclCase> cases = {
        {[] { return static_cast<Nodlet*>(new MIDICCRemapperMulti); }, "com.tarvik.MIDICCRemapperMulti",
         "Multi CC Remapper", 128, 7, " CC#  7", " CC#  7 : Channel Volume", "MIDICCs"},
        {[] { return static_cast<Nodlet*>(new MIDINoteRemapperMulti); }, "com.tarvik.MIDINoteRemapperMulti",
         "Multi Note Remapper", 128, 60, "C5 Note: 60", "C5 Note: 60", "MIDINotes"},
        {[] { return static_cast<Nodlet*>(new MIDIChannelRemapperMulti); }, "com.tarvik.MIDIChannelRemapperMulti",
         "Multi Channel Remapper", 16, 0, "Channel: 1", "Channel: 1", "MIDIChannels"},
    };
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.typeId);
        // No bench takes the module here, so the test owns and deletes it.
        std::unique_ptr<Nodlet> m(c.make());
        EXPECT_EQ(m->getTypeId(), c.typeId);
        EXPECT_EQ(m->getInstanceName(), c.display);
        for (int n = 0; n < c.entries; ++n) {
            Parameter* p = m->getParameter(n);
            ASSERT_NE(p, nullptr);
            // No entry defaults to -1, so a read that leaves v untouched fails even for entry 0.
            int v = -1;
            p->getValue(v);
            EXPECT_EQ(v, n);
            EXPECT_EQ(p->getChoices().size(), size_t(c.entries));
            EXPECT_EQ(p->getMax(), c.entries - 1);
        }
        Parameter* probe = m->getParameter(c.probe);
        EXPECT_EQ(probe->getName(), c.probeName);
        EXPECT_EQ(probe->getChoices()[size_t(c.probe)], c.probeChoice);
        std::string key;
        EXPECT_TRUE(probe->getProperty("cachedChoiceName", key));
        EXPECT_EQ(key, c.listKey);
        EXPECT_TRUE(probe->hasProperty("useCachedChoice"));
    }
    MIDINoteRemapperMulti note;
    // The number is padded to three places, so 127 leaves no space after the colon as 60 does. The
    // octave is n / 12: 127 gives 10 with remainder 7, a G.
    EXPECT_EQ(note.getParameter(127)->getName(), "G10 Note:127");
    Parameter* link = note.getParameter(MIDINoteRemapperMulti::OctaveLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getName(), "Relative Octave Link");
    EXPECT_EQ(link->getType(), Parameter::BoolType);
}

// The controller names: the low-byte block repeats the first 32, the last
// entry is the mode message.
TEST(MultiRemappers, ControllerNamesCoverAll128)
{
    for (int c = 0; c < 32; ++c)
        EXPECT_STREQ(controllerNameTable[c + 32], controllerNameTable[c]);
    // Spot checks down the table catch a lost or doubled row, which would shift the names after
    // it. 119 and 120 sit on either side of the border between controllers and channel mode
    // messages.
    EXPECT_STREQ(controllerNameTable[64], "Damper pedal on/off (Sustain)");
    EXPECT_STREQ(controllerNameTable[95], "Effects 5 Depth");
    EXPECT_STREQ(controllerNameTable[101], "Registered Parameter");
    EXPECT_STREQ(controllerNameTable[119], "Undefined");
    EXPECT_STREQ(controllerNameTable[120], "All Sound Off");
    EXPECT_STREQ(controllerNameTable[127], "Poly mode on (incl mono=off +all notes off)");
}

} // namespace tarvik::multi_remappers_test
