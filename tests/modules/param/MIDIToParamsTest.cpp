/*
 * Tests the modules that turn MIDI control changes, notes and parameter-number messages into
 * parameter values. The first two tests read names, types and ranges from bare objects; most
 * others load a module into a ModuleBench, set its switches, queue MIDI, run a block and read the
 * result through valueOf(). Switches are set before the block runs because they decide how its
 * events are read. Event offsets count from the start of the bench, not of the block.
 */
#include "modules/param/MIDICCToParams.h"
#include "modules/param/MIDINoteToParams.h"
#include "modules/param/MIDIParameterNumberToParams.h"
#include "modules/midi/utilities/MIDIToParams.h"

#include "model/parameters/Parameter.h"
#include "modules/param/ParamTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace midi_to_params_test {

using param_test::Linked;
using test::ModuleBench;

double valueOf(const Nodlet& m, int id)
{
    // Starts outside the 0..1 range of the values, so a getValue() that stored nothing could not
    // pass for a real 0.
    double v = -1;
    m.getParameter(id)->getValue(v);
    return v;
}

TEST(MIDICCToParams, DeclarationAndSavedTypes)
{
    MIDICCToParams m;
    EXPECT_EQ(m.getFlags(), 0x48);
    EXPECT_EQ(m.getParameter(7)->getName(), "CC_007 Channel Volume Channel  01");
    m.setCCType(7, MIDICCSource::RelativeTwosComplement);
    // An id is the channel, counted from 0, times 128 plus the controller: 135 is 1 * 128 + 7,
    // controller 7 on the second channel.
    m.setCCType(135, MIDICCSource::Absolute14Bit);
    m.preSave();
    // The property holds pairs of id and type number, here just for the two controllers that were
    // changed. It is read after preSave().
    EXPECT_EQ(m.getProperty("CCTypes"), "7,1,135,4");
}

// The value parameters of the learnable sources: 0..1 in steps of 0.01, no
// row in the panel, offered to remote control, not saved; their switch is a
// saved check box.
TEST(MIDIParamsSources, ValueParametersAndTheirSwitch)
{
    struct Case {
        const char* what;
        // Owned by the row, which therefore cannot be copied; the loop has to take its rows by
        // reference.
        std::unique_ptr<Nodlet> module;
        // Includes the switch: 128 notes and 1 make 129, and 16384 parameter numbers and 1 make
        // 16385.
        size_t count;
        // In the note modules the value ids start at 1, so note 127 has id 128. In the
        // parameter-number modules the id is the number itself.
        int firstValue, lastValue, switchId;
        const char* lastName;
        const char* switchName;
    };
    Case cases[] = {
        {"note velocity", std::make_unique<MIDINoteVelocityToParams>(), 129, 1, 128,
         MIDINoteVelocityToParams::ResetToZero, "Note_127 G10", "Reset to 0 on Note Off Message"},
        {"aftertouch", std::make_unique<MIDIAftertouchToParams>(true), 129, 1, 128, MIDIAftertouchToParams::ResetOnZero,
         "Note_127 G10", "Reset to 0 on Aftertouch value of 0"},
        {"RPN", std::make_unique<MIDIRPNToParams>(), 16385, 0, 16383, MIDIParameterNumberToParams::kValuesAre7Bit,
         "RPN_16383", "Values are 7bit"},
        {"NRPN", std::make_unique<MIDINRPNToParams>(true), 16385, 0, 16383,
         MIDIParameterNumberToParams::kValuesAre7Bit, "NRPN_16383", "Values are 7bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Parameter*> all;
        c.module->getParameters(all);
        size_t own = 0;
        // Parameters with negative ids are left out of the count.
        for (const Parameter* p : all)
            own += p->getId() >= 0 ? 1 : 0;
        EXPECT_EQ(own, c.count);
        EXPECT_EQ(c.module->getFlags(), 0x48);
        for (int id : {c.firstValue, c.lastValue}) {
            const Parameter* p = c.module->getParameter(id);
            ASSERT_NE(p, nullptr) << id;
            EXPECT_EQ(p->getType(), Parameter::RealType);
            EXPECT_EQ(p->getMin(), 0.0);
            EXPECT_EQ(p->getMax(), 1.0);
            EXPECT_EQ(p->getStep(), 0.01);
            EXPECT_EQ(p->getDecimals(), 0);
            EXPECT_EQ(p->getCurve(), Parameter::CurveLinear);
            EXPECT_EQ(p->getGUIKind(), 0);
            EXPECT_TRUE(p->isVisible());
            EXPECT_TRUE(p->isRemote());
            EXPECT_FALSE(p->isSaveable());
            EXPECT_EQ(valueOf(*c.module, id), 0.0);
        }
        EXPECT_EQ(c.module->getParameter(c.lastValue)->getName(), c.lastName);
        const Parameter* onOff = c.module->getParameter(c.switchId);
        ASSERT_NE(onOff, nullptr);
        EXPECT_EQ(onOff->getName(), c.switchName);
        EXPECT_EQ(onOff->getType(), Parameter::BoolType);
        EXPECT_EQ(onOff->getGUIKind(), 2);
        EXPECT_TRUE(onOff->isVisible());
        EXPECT_TRUE(onOff->isRemote());
        EXPECT_TRUE(onOff->isSaveable());
    }
}

TEST(MIDICCToParams, ControlChangesSetTheirParameter)
{
    struct Case {
        const char* name;
        bool assumeChannel1;
        std::vector<std::vector<uint8_t>> events;  // status, controller, value
        int id;
        double expected;
    } cases[] = {
        {"channel 10, assumed channel 1", true, {{0xB9, 7, 127}}, 7, 1.0},
        {"channel 10 as it is", false, {{0xB9, 7, 127}}, 1159, 1.0},
        {"64 in single precision", false, {{0xB0, 7, 64}}, 7, double(64.0f * (1.0f / 127.0f))},
        {"14-bit pair", false, {{0xB0, 1, 64}, {0xB0, 33, 0}}, 1, 8192.0 / 16383.0},
        {"14-bit MSB alone", false, {{0xB0, 1, 64}}, 1, 0.0},
    };
    // 0xB9 is a control change on channel 10: taken as channel 1 it sets id 7, otherwise 9 * 128 +
    // 7 = 1159. A 14-bit controller pairs with the one 32 above it, so 64 on controller 1 and 0 on
    // 33 give 64 * 128 + 0 = 8192 of 16383; the first half alone changes nothing yet. The
    // single-precision row spells out the product with 1/127, since another order of rounding
    // could miss the exact value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBench bench(48000, 32);
        MIDICCToParams& m = bench.load(new MIDICCToParams(true));
        m.setCCType(1, MIDICCSource::Absolute14Bit);
        // kControllerCount serves as the id of the switch that treats all channels as channel 1.
        bench.setParameter(MIDICCSource::kControllerCount, c.assumeChannel1 ? 1 : 0);
        for (const auto& e : c.events)
            bench.addMIDI(0, 3, e[0], e[1], e[2]);
        bench.runBlocks(1);
        EXPECT_DOUBLE_EQ(valueOf(m, c.id), c.expected);
        EXPECT_EQ(bench.midiOutput(0).size(), c.events.size()) << "passed on";
    }
}

TEST(MIDICCToParams, MutedModuleChangesNothing)
{
    ModuleBench bench(48000, 32);
    MIDICCToParams& m = bench.load(new MIDICCToParams);
    m.setProcessingMode(Nodlet::ModeMute, false);
    // No patch runs here: the input is marked as connected by hand and the block is started
    // directly from the clock call.
    m.getConnectors(Nodlet::Inputs).at(0).connections = 1;
    m.runFromClock(0);
    EXPECT_EQ(valueOf(m, 7), 0.0);
}

TEST(MIDIRPNToParams, SelectionAndDataEntry)
{
    struct Case {
        const char* name;
        bool sevenBit;
        std::vector<std::vector<uint8_t>> events;  // controller, value
        int id;
        double expected;
    } cases[] = {
        {"pair then data pair", false, {{101, 0}, {100, 0}, {6, 2}, {38, 0}}, 0, 256.0 / 16383.0},
        {"lone 100 = 3 selects 384", false, {{100, 3}, {6, 127}}, 384, 16256.0 / 16383.0},
        {"lone 101 = 3 selects 3", false, {{101, 3}, {6, 127}}, 3, 16256.0 / 16383.0},
        {"101 = 0, 100 = 1 selects 128", false, {{101, 0}, {100, 1}, {6, 1}}, 128, 128.0 / 16383.0},
        {"7-bit 127 is 1.0", true, {{101, 5}, {6, 127}}, 5, 1.0},
        {"NRPN numbers ignored", false, {{101, 5}, {99, 9}, {98, 0}, {6, 127}}, 5, 16256.0 / 16383.0},
    };
    // Controller 101 supplies the units of the number and 100 the multiples of 128, so a lone 100
    // = 3 selects 3 * 128 = 384 and a lone 101 = 3 selects 3. Data entry on controller 6 is the
    // upper half of a 14-bit value: 127 gives 127 * 128 = 16256 of 16383. With the 7-bit switch
    // on, 127 is already the full 1.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBench bench(48000, 32);
        MIDIRPNToParams& m = bench.load(new MIDIRPNToParams(true));
        bench.setParameter(MIDIParameterNumberToParams::kValuesAre7Bit, c.sevenBit ? 1 : 0);
        uint8_t channel = 0;
        // The events alternate between two channels, so a selection made on one must also hold for
        // data arriving on the other.
        for (const auto& e : c.events)
            bench.addMIDI(0, 1, uint8_t(0xB0 | (channel++ & 1)), e[0], e[1]);
        bench.runBlocks(1);
        EXPECT_EQ(m.currentNumber(), c.id);
        EXPECT_DOUBLE_EQ(valueOf(m, c.id), c.expected);
    }
}

TEST(MIDIRPNToParams, DataEntryWithoutSelectionAndIncrements)
{
    ModuleBench bench(48000, 32);
    MIDINRPNToParams& m = bench.load(new MIDINRPNToParams(true));
    bench.addMIDI(0, 0, 0xB0, 6, 100);
    bench.runBlocks(1);
    // Data entry before any selection has no target and leaves the number at -1.
    EXPECT_EQ(m.currentNumber(), -1);

    // The link goes to the number selected below: 99 = 2 gives the units and 98 = 1 gives 128,
    // together 130.
    Linked link(m, 128 + 2);
    // The first block had 32 frames, so offset 32 is the first frame of the second.
    bench.addMIDI(0, 32, 0xB0, 99, 2);
    bench.addMIDI(0, 32, 0xB0, 98, 1);
    bench.addMIDI(0, 33, 0xB0, 96, 5);
    bench.addMIDI(0, 34, 0xB0, 97, 0);
    bench.runBlocks(1);
    EXPECT_EQ(m.currentNumber(), 130);
    EXPECT_EQ(link.target.level(), 55.0);
    EXPECT_EQ(bench.processingAllocations(), 0u) << "stepping a link target";
    // The increment and decrement on controllers 96 and 97 act on the linked target; the module's
    // own parameter stays at 0.
    EXPECT_EQ(valueOf(m, 130), 0.0);
    EXPECT_EQ(m.getParameter(130)->getName(), "NRPN_00130");
}

TEST(MIDINoteToParams, NoteNumberAndEnds)
{
    struct Case {
        const char* name;
        bool reset;
        std::vector<std::vector<uint8_t>> events;
        double expected;
    } cases[] = {
        {"note-on 60", false, {{0x90, 60, 100}}, double(60.0f / 127.0f)},
        {"note-on 127", false, {{0x91, 127, 1}}, 1.0},
        {"note-off without reset", false, {{0x90, 60, 100}, {0x80, 60, 0}}, double(60.0f / 127.0f)},
        {"velocity 0 ends with reset, another held", true, {{0x90, 62, 9}, {0x90, 60, 100}, {0x90, 60, 0}}, 0.0},
    };
    // A note-on with velocity 0 counts as a note-off. With the reset switch on, the end of note 60
    // gives 0 although note 62 is still held; with it off, the value of the last note stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBench bench(48000, 32);
        MIDINoteNumberToParam& m = bench.load(new MIDINoteNumberToParam(true));
        bench.setParameter(MIDINoteNumberToParam::ResetToZero, c.reset ? 1 : 0);
        for (const auto& e : c.events)
            bench.addMIDI(0, 2, e[0], e[1], e[2]);
        bench.runBlocks(1);
        EXPECT_DOUBLE_EQ(valueOf(m, MIDINoteNumberToParam::Value), c.expected);
    }
}

TEST(MIDINoteToParams, VelocityPerNoteAndLearn)
{
    ModuleBench bench(48000, 32);
    MIDINoteVelocityToParams& m = bench.load(new MIDINoteVelocityToParams(true));
    // Id 0 is not a note here, so note n has id n + 1: 65 stands for note 64, and 61 for note 60.
    EXPECT_EQ(m.getParameter(65)->getName(), "Note_064 E5");
    EXPECT_EQ(m.getFlags(), 0x48);
    bench.setParameter(MIDINoteVelocityToParams::ResetToZero, 1);
    Parameter* learned = nullptr;
    // Nothing has been played yet, so there is nothing to learn.
    EXPECT_FALSE(m.pollLearnedParameter(learned));
    bench.addMIDI(0, 0, 0x90, 60, 20);
    bench.addMIDI(0, 1, 0x90, 64, 127);
    // This event is the latest of the three, but velocity 0 makes it an end, so it must not
    // replace note 64 as the learned one.
    bench.addMIDI(0, 2, 0x90, 62, 0);
    bench.runBlocks(1);
    EXPECT_EQ(valueOf(m, 65), 1.0);
    EXPECT_DOUBLE_EQ(valueOf(m, 61), double(20.0f / 127.0f));
    ASSERT_TRUE(m.pollLearnedParameter(learned));
    EXPECT_EQ(learned, m.getParameter(65)) << "the later note start, not the velocity-0 end";

    // Offset 40 is frame 8 of the second block of 32.
    bench.addMIDI(0, 40, 0x90, 64, 0);
    bench.runBlocks(1);
    EXPECT_EQ(valueOf(m, 65), 0.0) << "note-on with velocity 0 ends the note";
}

} // namespace midi_to_params_test
} // namespace tarvik
