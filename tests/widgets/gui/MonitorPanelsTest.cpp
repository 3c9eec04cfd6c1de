#include "support/ModuleBench.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/meters/AudioLevelMeterGUI.h"
#include "widgets/meters/LevelStrip.h"
#include "widgets/meters/PeakMeter.h"
#include "widgets/windows/ModuleWindow.h"

#include "modules/monitors/AudioLevelMeter.h"

#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

class MonitorPanelsTest : public GuiTest {
protected:
    ModuleWindow* openWindow(Nodlet& module)
    {
        module.showGUI(ModuleWindow::handleOf(frame));
        auto* window = dynamic_cast<ModuleWindow*>(module.getWindow());
        if (window)
            waitUntil([window] { return window->IsShownOnScreen(); });
        return window;
    }
};

// The level meter's window holds its own panel: a strip per channel, fed
// from the module's records on the GUI tick; a clipping block lights the
// LED, the hold shows in dB and the block's extreme sample with four
// decimals.
TEST_F(MonitorPanelsTest, LevelMeterPanelShowsEachChannel)
{
    ModuleBench bench(48000, 64);
    AudioLevelMeter& meter = bench.load(new AudioLevelMeter);
    ModuleWindow* window = openWindow(meter);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<AudioLevelMeterGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->strips().size(), 2u);
    EXPECT_EQ(panel->strips()[1]->label->GetLabel(), "Channel 2");
    EXPECT_EQ(panel->strips()[0]->hold->GetLabel(), "-oo");

    std::vector<Sample> loud(64, 0.0);
    loud[3] = -0.5;
    bench.setInput(0, loud);
    bench.setInputConstant(1, 1.5);
    bench.runBlocks(1);
    panel->OnIdle(66);
    const LevelStrip& left = *panel->strips()[0];
    const LevelStrip& right = *panel->strips()[1];
    EXPECT_EQ(left.value->GetLabel(), "-0.5000");
    EXPECT_EQ(left.hold->GetLabel(), "-6.0");
    EXPECT_FALSE(left.clip->state.isLit());
    EXPECT_TRUE(right.clip->state.isLit());
    EXPECT_EQ(right.hold->GetLabel(), "+3.5");
    EXPECT_FLOAT_EQ(right.meter->level, 1.5f);
    EXPECT_EQ(meter.channel(1)->updated, 0) << "the panel took the record";
    pump(100);
    EXPECT_FALSE(screenshot(window, "level-meter-panel").empty());

    // No fresh record: the strips stand still.
    panel->OnIdle(66);
    EXPECT_EQ(left.value->GetLabel(), "-0.5000");
}

} // namespace
