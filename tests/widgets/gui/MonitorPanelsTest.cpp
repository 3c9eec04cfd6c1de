#include "support/ModuleBench.h"
#include "widgets/controls/LED2.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/meters/AudioLevelMeterGUI.h"
#include "widgets/meters/LevelStrip.h"
#include "widgets/buttons/PButton.h"
#include "widgets/meters/PeakMeter.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewContained.h"
#include "widgets/windows/ModuleWindow.h"

#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/WaveViewer.h"

#include <cmath>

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

namespace {

// A wave viewer's window: the captured ring drawn through the module's
// provider, with the zoom buttons and the viewer's "Size in ms" on a bar; a new
// size reaches the view on the idle pass.
TEST_F(MonitorPanelsTest, WaveViewerWindowDrawsTheCapture)
{
    ModuleBench bench(44100, 512);
    auto& viewer = bench.load(new WaveViewer(2, false));
    bench.setParameter(WaveViewer::SizeMs, 50);
    bench.runIdle();
    ModuleWindow* window = openWindow(viewer);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<WaveViewContained*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->sizeField(), nullptr);
    EXPECT_EQ(panel->sizeField()->GetParent(), panel->firstBar());
    EXPECT_EQ(panel->secondBar(), nullptr);

    std::vector<Sample> left(2205), right(2205);
    for (size_t k = 0; k < left.size(); ++k) {
        left[k] = Sample(0.8 * std::sin(2 * M_PI * 441.0 * double(k) / 44100));
        right[k] = Sample(k % 441 < 220 ? 0.5 : -0.5);
    }
    bench.setInput(0, left);
    bench.setInput(1, right);
    bench.runBlocks(5);
    bench.runIdle();
    pump(50);
    TLLayerWave& wave = panel->view()->waveLayer();
    EXPECT_TRUE(wave.hasData);
    EXPECT_EQ(wave.channelCount(), 2u);
    const uint32_t zoomBefore = wave.samplesPerPixel;
    click(panel->zoomOutButton());
    pump(20);
    EXPECT_GT(wave.samplesPerPixel, zoomBefore);
    click(panel->zoomInButton());
    pump(20);
    EXPECT_EQ(wave.samplesPerPixel, zoomBefore);
    pump(100);
    EXPECT_FALSE(screenshot(window, "wave-viewer-window").empty());

    bench.setParameter(WaveViewer::SizeMs, 25);
    bench.runIdle();
    EXPECT_EQ(viewer.frames(), 1102u);
    EXPECT_TRUE(wave.hasData);
}

} // namespace
