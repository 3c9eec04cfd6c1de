/*
 * Tests the ReWire device settings window against the test mixer library, which offers one device,
 * "Test Synth". Selecting its row fills the fields, typed values are applied through the button,
 * and the outcome is checked both in the fields and in the stored settings. The mixer has to be
 * set up before the window is created, since the window lists what the mixer offers.
 */
#include "app/tools/ReWireDevicesConfigGUI.h"
#include "app/tools/ToolMixer.h"
#include "app/tools/ToolTestSupport.h"
#include "devices/rewire/ReWireDeviceSettings.h"
#include "support/LogCapture.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/TextBox.h"

namespace tarvik {
namespace {

class ReWireDevicesConfigGUITest : public test::ToolWindowTest {
protected:
    // Returns -1 for an item that was never stored, which is how the test tells that Apply wrote
    // nothing.
    int32_t stored(const char* item)
    {
        int32_t value = -1;
        readConfigIntValue(ReWireDeviceSettings::key("Test Synth", item), value);
        return value;
    }
    test::LogCapture log;
};

TEST_F(ReWireDevicesConfigGUITest, ListsOfferedDevicesAndAppliesTheRangeRules)
{
    // Gives the synth 2 channels instead of the default 8; this is the upper limit that the first
    // case below runs into.
    test::ToolMixer mixer(folder, 2);
    auto* window = new ReWireDevicesConfigGUI(frame);
    window->Show();
    pump(50);
    // The program's own device is never listed.
    EXPECT_EQ(column(window->list(), 0), std::vector<std::string>{"Test Synth"});
    EXPECT_FALSE(window->audioBox()->IsEnabled());

    // Apply without a row changes nothing.
    window->apply();
    EXPECT_EQ(stored("AudioChannels"), -1);

    // A device without settings: its channels, 2 ports, ticked.
    selectRows(window->list(), {0});
    EXPECT_TRUE(window->audioBox()->IsEnabled());
    EXPECT_EQ(window->audioBox()->GetValue(), "2");
    EXPECT_EQ(window->midiBox()->GetValue(), "2");
    EXPECT_TRUE(window->launchBox()->GetValue());

    struct Case {
        const char* audio;
        const char* midi;
        const char* shownAudio;
        const char* shownMIDI;
    };
    // Audio is limited to the device's channels, so 5 becomes 2, and text that is no number ends
    // as 1. MIDI values out of range, 300 and -1, become 0, while 7 is kept.
    const Case cases[] = {{"5", "300", "2", "0"}, {"1", "-1", "1", "0"}, {"abc", "7", "1", "7"}};
    for (const Case& c : cases) {
        window->audioBox()->ChangeValue(c.audio);
        window->midiBox()->ChangeValue(c.midi);
        window->launchBox()->SetValue(false);
        click(window->applyButton());
        ASSERT_TRUE(waitUntil([&] { return window->midiBox()->GetValue() == c.shownMIDI; })) << c.midi;
        EXPECT_EQ(window->audioBox()->GetValue(), c.shownAudio);
        EXPECT_EQ(std::to_string(stored("AudioChannels")), c.shownAudio);
        EXPECT_EQ(std::to_string(stored("MIDIChannels")), c.shownMIDI);
        EXPECT_EQ(stored("AutoLaunch"), 0);
    }
    pump(50);
    EXPECT_FALSE(screenshot(window, "rewire-devices").empty());

    // Deselecting disables and empties the fields; Apply then does nothing.
    window->list()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    pump(20);
    EXPECT_EQ(window->selectedRow(), -1);
    EXPECT_EQ(window->audioBox()->GetValue(), "0");
    window->apply();
    // Still the 1 from the last case: the 0 shown in the emptied field was not stored.
    EXPECT_EQ(stored("AudioChannels"), 1);
    window->Destroy();
}

} // namespace
} // namespace tarvik
