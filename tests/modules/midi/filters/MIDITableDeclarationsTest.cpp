/*
 * Checks what the program change, aftertouch and channel pressure modules declare, without running
 * any audio or MIDI through them. Parameter names, defaults, control kinds, choice lists and input
 * counts are read straight from freshly built modules. Ids are positions in a table: a filter or
 * remapper has one entry per program, note or channel, and an extra switch, where there is one,
 * takes the next id. Names are compared character by character, padding blanks included. The last
 * test goes through the catalogue instead and looks the modules up by name.
 */
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"

#include "model/parameters/Parameter.h"
#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik::midi_table_declarations_test {

std::string nameOf(Nodlet& m, int id)
{
    Parameter* p = m.getParameter(id);
    return p ? p->getName() : std::string("<none>");
}

// The id must exist, as the pointer is used without a check; compare names first where that is in
// doubt.
bool flagOf(Nodlet& m, int id)
{
    bool on = false;
    m.getParameter(id)->getValue(on);
    return on;
}

// Switch tables: names as written, default states, one more switch for the
// other messages and nothing past it.
TEST(MIDITableDeclarations, SwitchTables)
{
    // Ids 0 to 127 are the programs, 128 is the switch for other messages and 129 must not exist.
    // The loop runs up to and including 128 because that switch starts off as well.
    MIDIPCFilter pc;
    EXPECT_EQ(nameOf(pc, 0), "Program Change #  0");
    EXPECT_EQ(nameOf(pc, 127), "Program Change #127");
    EXPECT_EQ(nameOf(pc, 128), "Send non-Program Change messages to rejected output");
    EXPECT_EQ(pc.getParameter(129), nullptr);
    for (int k = 0; k <= 128; ++k)
        EXPECT_FALSE(flagOf(pc, k)) << k;

    // Note 60 is named C5 because octaves count from C0 at note 0: 60 / 12 = 5.
    MIDIAftertouchFilter at;
    EXPECT_EQ(nameOf(at, 60), "C5 Aftertouch: 60");
    EXPECT_EQ(nameOf(at, 128), "Send non-Aftertouch messages to rejected output");
    EXPECT_EQ(at.getParameter(60)->getGUIKind(), int(Control::Checkbox));

    // Ids count channels from 0 but names count from 1, so id 15 is "Channel Pressure 16". Unlike
    // the two filters above, the table starts switched on; only the extra switch at id 16 starts
    // off.
    MIDIChannelPressureFilter cp;
    EXPECT_EQ(nameOf(cp, 0), "Channel Pressure 1");
    EXPECT_EQ(nameOf(cp, 15), "Channel Pressure 16");
    for (int c = 0; c < 16; ++c)
        EXPECT_TRUE(flagOf(cp, c)) << c;
    EXPECT_FALSE(flagOf(cp, 16));
    EXPECT_EQ(cp.getParameter(17), nullptr);
}

// Remapper tables: identity defaults, the choice lists and the shared
// cached-choice key of each family.
TEST(MIDITableDeclarations, RemapperTables)
{
    // Each row owns its module, so a Row can be moved but not copied.
    struct Row {
        std::unique_ptr<Nodlet> module;
        int entries;
        const char* firstName;
        const char* firstChoice;
        const char* cache;
    };
    // A plain array builds the rows in place; a vector filled from a braced list would have to
    // copy them, which unique_ptr forbids. Parameter names and choice texts are listed separately
    // because they may differ in padding: the program change name has one blank more than its
    // choice.
    Row rows[] = {
        {std::make_unique<MIDIPCRemapperMulti>(), 128, " Program Change #   0", " Program Change #  0", "MIDIPCs"},
        {std::make_unique<MIDIAftertouchRemapperMulti>(), 128, "C0 Aftertouch:   0", "C0 Aftertouch:   0",
         "MIDIAftertouchs"},
        {std::make_unique<MIDIChannelPressureRemapperMulti>(), 16, "Channel Pressure: 1", "Channel Pressure: 1",
         "MIDIChannelPressures"},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.cache);
        EXPECT_EQ(nameOf(*r.module, 0), r.firstName);
        for (int k = 0; k < r.entries; ++k) {
            Parameter* p = r.module->getParameter(k);
            // Ends the test here if an entry is missing, before the pointer is used below.
            ASSERT_NE(p, nullptr);
            // Starts at -1, which no entry can equal, so a getValue that wrote nothing would fail
            // even for entry 0.
            int v = -1;
            p->getValue(v);
            EXPECT_EQ(v, k);
            EXPECT_EQ(p->getGUIKind(), int(Control::Choice));
            std::string key;
            EXPECT_TRUE(p->getProperty("cachedChoiceName", key));
            EXPECT_EQ(key, r.cache);
        }
        // The list must be as long as the table, 16 for channels and 128 otherwise, since a stored
        // value is an index into it. The size is asserted first so that choices[0] exists.
        const std::vector<std::string> choices = r.module->getParameter(0)->getChoices();
        ASSERT_EQ(choices.size(), size_t(r.entries));
        EXPECT_EQ(choices[0], r.firstChoice);
    }
    // Numbers are padded to a fixed width: 60 follows two blanks here, and channel 16 below
    // follows none. The octave link takes id 128, right after the last note.
    MIDIAftertouchRemapperMulti at;
    EXPECT_EQ(nameOf(at, 60), "C5 Aftertouch:  60");
    EXPECT_EQ(nameOf(at, 128), "Relative Octave Link");
    MIDIChannelPressureRemapperMulti cp;
    EXPECT_EQ(nameOf(cp, 15), "Channel Pressure:16");
}

// Transposers: the two "Wrap Around" switches, both on; the basic forms'
// signal inputs.
TEST(MIDITableDeclarations, TransposerParameters)
{
    // Ids 1 and 3 carry the same name, so only the id tells the number's switch from the value's.
    // Id 4 must be absent.
    MIDIAftertouchTransposer at;
    EXPECT_EQ(nameOf(at, 0), "Offset for Number");
    EXPECT_EQ(nameOf(at, 1), "Wrap Around");
    EXPECT_EQ(nameOf(at, 3), "Wrap Around");
    EXPECT_TRUE(flagOf(at, 1) && flagOf(at, 3));
    EXPECT_EQ(at.getParameter(4), nullptr);
    // A program change has just one data byte to shift, hence one offset and one switch here, and
    // one signal input on the basic form against two for aftertouch.
    MIDIPCTransposer pc;
    EXPECT_EQ(nameOf(pc, 0), "Offset");
    EXPECT_TRUE(flagOf(pc, 1));
    EXPECT_EQ(pc.getParameter(2), nullptr);
    BasicMIDIAftertouchTransposer basic;
    EXPECT_EQ(basic.getNumInputs(SignalSample), 2u);
    EXPECT_EQ(MIDIBasicPCTransposer().getNumInputs(SignalSample), 1u);
}

// Every row of the family is creatable under its module name and palette
// entry.
TEST(MIDITableDeclarations, CatalogueRows)
{
    // Each row maps a module name to its title and its palette path, with tabs between the path
    // levels. Titles may repeat: both program change transposers are called "PC Transposer" and
    // differ only in module name and path.
    test::expectCreatableRows({
        {"com.tarvik.MIDIPCFilter", {"PC Filter", "MIDI\tFilters\tPC Filter"}},
        {"com.tarvik.MIDIPCRemapperMulti", {"Multi PC Remapper", "MIDI\tRemappers\tPC Remapper (Multi)"}},
        {"com.tarvik.MIDIPCTransposer", {"PC Transposer", "MIDI\tTransposers\tProgram Change Transposer"}},
        {"com.tarvik.MIDIBasicPCTransposer", {"PC Transposer", "Building Blocks\tMIDI\tTranspose\tProgram Change Transpose"}},
        {"com.tarvik.MIDIAftertouchFilter", {"Aftertouch Filter", "MIDI\tFilters\tAftertouch Filter"}},
        {"com.tarvik.MIDIAftertouchPressureFilter", {"Aftertouch Pressure Filter", "MIDI\tFilters\tAftertouch Pressure Filter"}},
        {"com.tarvik.MIDIAftertouchRemapperMulti", {"Multi Aftertouch Remapper", "MIDI\tRemappers\tAftertouch Remapper (Multi)"}},
        {"com.tarvik.MIDIAftertouchTransposer", {"Aftertouch Transposer", "MIDI\tTransposers\tAftertouch Transposer"}},
        {"com.tarvik.BasicMIDIAftertouchTransposer", {"Aftertouch Transposer", "Building Blocks\tMIDI\tTranspose\tAftertouch Transpose"}},
        {"com.tarvik.MIDIChannelPressureFilter", {"Channel Pressure Filter", "MIDI\tFilters\tChannel Pressure Filter"}},
        {"com.tarvik.MIDIChannelPressurePressureFilter", {"Channel Pressure Pressure Filter", "MIDI\tFilters\tChannel Pressure Pressure Filter"}},
        {"com.tarvik.MIDIChannelPressureRemapperMulti", {"Multi Channel Pressure Remapper", "MIDI\tRemappers\tChannel Pressure Remapper (Multi)"}},
    });
}

} // namespace tarvik::midi_table_declarations_test
