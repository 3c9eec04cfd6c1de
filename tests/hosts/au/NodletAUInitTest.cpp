/*
 * Loads a test unit through the fixture and checks what the host module has made of it by the time
 * load() returns: enabled state, pins, bus map, latency and log lines. The bench then pushes audio
 * or MIDI through the module, while the control block shows what the unit was told by its host.
 * Cases that look at pins first ASSERT isEnabled(), because a unit that failed to open leaves
 * nothing meaningful to index.
 */
#include "hosts/au/AUTestSupport.h"
#include "model/context/InstanceEvent.h"

#include <cstring>

namespace tarvik::test {
namespace {

using namespace au;

using NodletAUInitTest = TestUnitTest;

TEST_F(NodletAUInitTest, AStereoEffectIsOpenedFormattedAndIdentified)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    ASSERT_TRUE(m.isEnabled());
    EXPECT_EQ(std::string(control->hostName), "com.tarvik.nodlet");
    const uint8_t version[4] = {1, 0x80, 0x97, 0};
    // The compare is on raw memory, so the order of the four bytes counts as well as their values.
    EXPECT_EQ(std::memcmp(control->hostVersion, version, 4), 0);
    EXPECT_EQ(control->lastFormatID, fourCC("lpcm"));
    EXPECT_EQ(control->lastFormatFlags, 41u);
    EXPECT_EQ(control->maxFrames, 64u);
    EXPECT_EQ(m.getNumInputs(SignalSample), 2u);
    EXPECT_EQ(m.getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(m.getNumInputs(SignalMIDI), 0u) << "an effect takes no MIDI";
    EXPECT_EQ(m.getVendor(), "Tarvik Tests");
    EXPECT_TRUE(log.contains("AU loaded Gain by Tarvik Tests"));
}

TEST_F(NodletAUInitTest, ThreeInputBusesOfTwoChannelsSitSideBySide)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tmbs", 2, 2, "Bus Mixer"));
    ASSERT_TRUE(m.isEnabled());
    // The module is declared with two channels in, but the unit's own buses decide the pins: 3
    // buses of 2 channels make 6.
    EXPECT_EQ(m.getInputBusCount(), 3u);
    EXPECT_EQ(m.getNumInputs(SignalSample), 6u);
    const auto& map = m.getInputBusMap();
    ASSERT_EQ(map.size(), 3u);
    // Each pair is the first pin and the channel count, so bus 1 starts at pin 2 and bus 2 at pin
    // 4 without a gap.
    EXPECT_EQ(map.at(0), std::make_pair(0u, 2u));
    EXPECT_EQ(map.at(1), std::make_pair(2u, 2u));
    EXPECT_EQ(map.at(2), std::make_pair(4u, 2u));

    // Each bus reaches the unit from its own pins.
    bench.setInputConstant(0, 0.25);
    // Pin 3 is the second channel of bus 1 (2 + 1) and pin 5 the second of bus 2 (4 + 1). The
    // three values differ, so a swapped bus or channel shows up in the sums.
    bench.setInputConstant(3, 0.5);
    bench.setInputConstant(5, 0.125);
    bench.runBlocks(1);
    // The unit sums its buses channel by channel.
    EXPECT_DOUBLE_EQ(bench.output(0).back(), 0.25);
    EXPECT_DOUBLE_EQ(bench.output(1).back(), 0.5 + 0.125);
}

TEST_F(NodletAUInitTest, AnUnauthorizedUnitStaysDisabledAndTellsTheUser)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tuna", 2, 2, "Locked"));
    EXPECT_FALSE(m.isEnabled());
    EXPECT_TRUE(log.contains("Locked AudioUnitInitialize failed with : -10847"));
    bool told = false;
    // The message may stand anywhere among the pushed events, so the loop collects over the whole
    // list.
    for (const InstanceEvent& e : bench.pushedEvents())
        told |= e.kind == InstanceEvent::ErrorMessage &&
                e.longText() == "Locked failed to load because it is not authorized";
    EXPECT_TRUE(told);
    // Nothing is asserted after this: a block on a disabled module just has to return.
    bench.runBlocks(1);
}

TEST_F(NodletAUInitTest, LatencyGetsAPinAfterTheAudioAndMidiOutputsKeepTheirNames)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tlat", 2, 2, "Latency"));
    ASSERT_TRUE(m.isEnabled());
    // 0.0025 s at 44100 Hz is 110.25 samples, and the fraction is kept.
    EXPECT_DOUBLE_EQ(double(m.getLatencySamples()), 0.0025 * 44100);
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    const auto& pins = m.getConnectors(Nodlet::Outputs);
    // Two audio pins, the latency pin at index 2 and the unit's MIDI output pushed to index 3.
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[2].name, "Latency in samples");
    EXPECT_EQ(pins[3].name, "Clock Out");
    bench.runBlocks(2);
    for (Sample s : bench.output(2))
        EXPECT_DOUBLE_EQ(double(s), 0.0025 * 44100);
}

TEST_F(NodletAUInitTest, AUnitWithoutPresetsOffersOnlyUser)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    Parameter* presets = m.getParameter(Nodlet::ParamPresetNumber);
    ASSERT_NE(presets, nullptr);
    // With one choice the highest index is 0, and the current number -1 belongs to that entry.
    EXPECT_EQ(presets->getChoices(), std::vector<std::string>{"User"});
    EXPECT_EQ(presets->getMax(), 0.0);
    EXPECT_EQ(m.getCurrentPresetNumber(), -1);
}

TEST_F(NodletAUInitTest, AMidiProcessorHasMidiPinsOnly)
{
    NodletAU& m = load(makeUnitModule(kTypeMIDIProcessor, "tmid", 0, 0, "Transposer"));
    ASSERT_TRUE(m.isEnabled());
    EXPECT_EQ(m.getNumInputs(SignalSample), 0u);
    EXPECT_EQ(m.getNumOutputs(SignalSample), 0u);
    EXPECT_EQ(m.getNumInputs(SignalMIDI), 1u);
    ASSERT_EQ(m.getNumOutputs(SignalMIDI), 1u);
    bench.addMIDI(0, 5, 0x90, 60, 100);
    bench.runBlocks(1);
    ASSERT_EQ(bench.midiOutput(0).size(), 1u);
    // Note 60 comes back as 72, an octave up, so the event went through the unit and was not
    // simply passed on.
    EXPECT_EQ(bench.midiOutput(0)[0].data1, 72);
}

TEST_F(NodletAUInitTest, AComponentThatIsNotInstalledFailsQuietly)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "none", 2, 2, "Missing"));
    EXPECT_FALSE(m.isEnabled());
    // A missing component shows in the disabled state alone; the error log stays empty.
    EXPECT_TRUE(log.errors().empty());
}

} // namespace
} // namespace tarvik::test
