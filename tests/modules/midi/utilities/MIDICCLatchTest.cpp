#include "modules/midi/utilities/MIDICCLatch.h"

#include "model/parameters/Parameter.h"
#include "modules/midi/utilities/UtilityTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::midi_cc_latch_test {

using Sent = std::vector<std::vector<int>>;

// A new latch offers neither randomizing nor presets, keeps MIDI learn, and
// shows one unsaved button "Reset all CCs".
TEST(MIDICCLatch, DeclaresOneResetButton)
{
    MIDICCLatch latch;
    EXPECT_EQ(latch.getTypeId(), "com.tarvik.MIDICCLatch");
    EXPECT_EQ(latch.getInstanceName(), "CC Latch");
    EXPECT_FALSE(latch.getFlags() & Nodlet::FlagRandomize);
    EXPECT_FALSE(latch.getFlags() & Nodlet::FlagPresets);
    EXPECT_TRUE(latch.getFlags() & Nodlet::FlagDefault4);
    Parameter* reset = latch.getParameter(MIDICCLatch::ResetAll);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->getName(), "Reset all CCs");
    EXPECT_EQ(reset->getType(), Parameter::BoolType);
    EXPECT_EQ(reset->getGUIKind(), int(Control::Button));
    EXPECT_FALSE(reset->isSaveable());
}

// Presses of 127 toggle per controller over all channels; other values and
// messages are dropped; a reset sends 0 on channel 1 for every latch that
// is on, before the next block's own output.
TEST(MIDICCLatch, PressesToggleAndResetReleases)
{
    test::ModuleBench bench(48000, 64);
    bench.load(new MIDICCLatch);
    bench.addMIDI(0, 1, 0xB0, 20, 127);
    bench.addMIDI(0, 2, 0xB0, 20, 0);   // release: dropped
    bench.addMIDI(0, 3, 0xB0, 20, 126); // dropped
    bench.addMIDI(0, 4, 0x90, 20, 127); // dropped
    bench.addMIDI(0, 5, 0xB0, 20, 127);
    bench.addMIDI(0, 6, 0xB2, 64, 127);
    bench.addMIDI(0, 7, 0xB4, 64, 127); // another channel, same latch
    bench.addMIDI(0, 8, 0xB3, 1, 127);
    bench.addMIDI(0, 9, 0xB7, 64, 127);
    bench.runBlocks(1);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{1, 0xB0, 20, 127},
                                            {5, 0xB0, 20, 0},
                                            {6, 0xB2, 64, 127},
                                            {7, 0xB4, 64, 0},
                                            {8, 0xB3, 1, 127},
                                            {9, 0xB7, 64, 127}}));
    bench.clearOutputs();
    bench.setParameter(MIDICCLatch::ResetAll, 1);
    bench.addMIDI(0, 64 + 2, 0xB0, 5, 127);
    bench.runBlocks(2);
    EXPECT_EQ(test::sentOn(bench, 0), (Sent{{64, 0xB0, 1, 0}, {64, 0xB0, 64, 0}, {66, 0xB0, 5, 127}}));
}

} // namespace tarvik::midi_cc_latch_test
