/*
 * Checks how the channel and port settings of one device are read, defaulted and corrected.
 * Preferences live in a scratch folder, reached through an environment variable, so each test
 * begins without stored values. The tests write raw settings or typed text, then compare both the
 * returned record and what was stored.
 */
#include "devices/rewire/ReWireDeviceSettings.h"
#include "platform/preferences/PPreferences.h"
#include "platform/preferences/Settings.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarvik {
namespace {

class ReWireDeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set before the domains are forgotten, so that later reads and writes go
        // to the scratch folder.
        prefs.emplace("NODLET_PREFERENCES_DIR", scratch / "prefs");
        PPreferences::forgetAllDomains();
    }
    void TearDown() override { PPreferences::forgetAllDomains(); }

    static int32_t stored(const char* item)
    {
        // No case expects -12345, so a read that leaves value untouched cannot pass for a stored
        // setting.
        int32_t value = -12345;
        readConfigIntValue(ReWireDeviceSettings::key("Synth", item), value);
        return value;
    }

    test::ScratchFolder scratch;
    std::optional<test::ScopedEnv> prefs;
};

TEST_F(ReWireDeviceSettingsTest, ADeviceWithoutSettingsGetsItsChannelsTwoPortsAndLaunch)
{
    const ReWireDeviceSettings settings = ReWireDeviceSettings::read("Synth", 8);
    EXPECT_EQ(settings.audioChannels, 8);
    EXPECT_EQ(settings.midiPorts, 2);
    EXPECT_EQ(settings.autoLaunch, 1);
}

TEST_F(ReWireDeviceSettingsTest, ApplyStoresTypedNumbersWithinTheRangeRules)
{
    struct Case {
        const char* audio;
        const char* midi;
        int32_t storedAudio, storedMIDI;
    };
    // A 2-channel device whose stored values are 1 output and 4 ports.
    const Case cases[] = {
        {"5", "300", 2, 0},   // above the channels, above 256
        {"0", "-1", 2, 0},    // below 1, negative
        {"abc", "", 1, 4},    // not a number: the stored value stays
        {"1x", "99999999999999999999", 1, 4},
        {"2", "256", 2, 256},
    };
    for (const Case& c : cases) {
        // Both settings are written anew for each case, since apply stores its result and "abc"
        // must fall back to 1, not to the 2 of the case before.
        writeConfigIntValue(ReWireDeviceSettings::key("Synth", "AudioChannels"), 1);
        writeConfigIntValue(ReWireDeviceSettings::key("Synth", "MIDIChannels"), 4);
        const ReWireDeviceSettings shown = ReWireDeviceSettings::apply("Synth", 2, c.audio, c.midi, false);
        EXPECT_EQ(shown.audioChannels, c.storedAudio) << c.audio;
        EXPECT_EQ(shown.midiPorts, c.storedMIDI) << c.midi;
        EXPECT_EQ(stored("AudioChannels"), c.storedAudio) << c.audio;
        EXPECT_EQ(stored("MIDIChannels"), c.storedMIDI) << c.midi;
        EXPECT_EQ(stored("AutoLaunch"), 0);
    }
}

} // namespace
} // namespace tarvik
