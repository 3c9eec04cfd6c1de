#include "support/ModuleBench.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/meters/AudioLevelMeterGUI.h"
#include "widgets/meters/LevelStrip.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/meters/PeakMeter.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveViewContained.h"
#include "widgets/windows/ModuleWindow.h"

#include "modules/monitors/AudioLevelMeter.h"
#include "modules/monitors/WaveViewer.h"
#include "files/provider/AudioDataProvider.h"
#include "model/parameters/Parameter.h"
#include "support/TestModule.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/TextBox.h"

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
// provider, the zoom buttons on the window's tools bar and "Size in ms" as
// a text field that takes only values within its range.
TEST_F(MonitorPanelsTest, WaveViewerWindowDrawsTheCaptureAndTakesItsSize)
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
    EXPECT_EQ(panel->interpolationChoice(), nullptr) << "no buffer module";
    EXPECT_EQ(panel->zoomInButton()->GetParent(), static_cast<wxWindow*>(window->getToolsBar()));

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
    EXPECT_TRUE(panel->waveLayer().hasData);
    EXPECT_EQ(panel->waveLayer().channelCount(), 2u);
    const uint32_t zoomBefore = panel->waveLayer().samplesPerPixel;
    click(panel->zoomOutButton());
    pump(20);
    EXPECT_GT(panel->waveLayer().samplesPerPixel, zoomBefore);
    click(panel->zoomInButton());
    pump(20);
    EXPECT_EQ(panel->waveLayer().samplesPerPixel, zoomBefore);
    pump(100);
    EXPECT_FALSE(screenshot(window, "wave-viewer-window").empty());

    panel->sizeField()->ChangeValue("400000");
    panel->commitSizeField();
    EXPECT_EQ(panel->sizeField()->GetValue(), "50.0") << "out of range: the value is shown again";
    panel->sizeField()->ChangeValue("25");
    panel->commitSizeField();
    bench.runIdle();
    EXPECT_EQ(viewer.frames(), 1102u);
}

} // namespace

namespace {

// Two seconds of a decaying tone, for a view without a module behind it.
class ToneData : public AudioDataProvider {
public:
    ToneData() : samples_(88200)
    {
        for (size_t k = 0; k < samples_.size(); ++k)
            samples_[k] = Sample(std::exp(-double(k) / 30000) * std::sin(2 * M_PI * 220.0 * double(k) / 44100));
    }
    uint32_t getNumFrames() override { return uint32_t(samples_.size()); }
    uint32_t getNumChannels() override { return 1; }
    Sample* getChannelData(uint32_t channel) override { return channel == 0 ? samples_.data() : nullptr; }

private:
    std::vector<Sample> samples_;
};

bool flagOf(tarvik::test::TestModule& m, int id)
{
    bool on = false;
    m.getParameter(id)->getValue(on);
    return on;
}

int numberOf(tarvik::test::TestModule& m, int id)
{
    int v = 0;
    m.getParameter(id)->getValue(v);
    return v;
}

// A buffer module's panel outside a module window: the zoom buttons sit on
// the panel's own bar; the choice, the command button and the check boxes
// set the buffer module's parameters; a selection drawn on the view moves
// its in and out points, and moved points move the selection.
TEST_F(MonitorPanelsTest, BufferControlsAndSelectionFollowTheBufferModule)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new tarvik::test::TestModule("com.tarvik.test.Buffer", "Buffer"));
    buffer.addReal("Size in ms", 2000, 1, 5000);
    Parameter* interpolation = buffer.addReal("Interpolation", 1, 0, 2, 1, 0);
    interpolation->addChoices({"None", "Linear", "Cubic"});
    buffer.addInt("In Point", 0, 0, 88199);
    buffer.addInt("Out Point", 88199, 0, 88199);
    buffer.addText("File", "");
    buffer.addBool("Save", false);
    buffer.addBool("Save to mono files", false);
    buffer.addBool("Immediate buffer clearing", true);
    ToneData data;
    auto* panel = new WaveViewContained(frame, nullptr, &data, &buffer, &buffer, nullptr);
    frame->SetClientSize(panel->GetBestSize());
    pump(100);
    EXPECT_EQ(panel->zoomInButton()->GetParent()->GetParent(), static_cast<wxWindow*>(panel));
    ASSERT_NE(panel->interpolationChoice(), nullptr);
    EXPECT_EQ(panel->interpolationChoice()->GetCount(), 3u);
    EXPECT_EQ(panel->interpolationChoice()->GetSelection(), 1);
    EXPECT_TRUE(panel->secondCheckBox()->GetValue());
    EXPECT_TRUE(panel->waveLayer().hasData);

    panel->interpolationChoice()->SetSelection(2);
    wxCommandEvent chosen(wxEVT_CHOICE, panel->interpolationChoice()->GetId());
    chosen.SetInt(2);
    chosen.SetEventObject(panel->interpolationChoice());
    panel->interpolationChoice()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(numberOf(buffer, 1), 2);
    click(panel->firstCheckBox());
    pump(50);
    EXPECT_TRUE(flagOf(buffer, 6));
    click(panel->commandButton());
    pump(50);
    EXPECT_TRUE(flagOf(buffer, 5));

    panel->selectionChanged(panel, 4410, 44100);
    EXPECT_EQ(numberOf(buffer, 2), 4410);
    EXPECT_EQ(numberOf(buffer, 3), 44100);
    panel->selectionChanged(panel, 4410, 66150);
    EXPECT_EQ(numberOf(buffer, 3), 66150);
    EXPECT_EQ(numberOf(buffer, 2), 4410);

    buffer.setParameterInt(buffer.getParameter(2), 22050);
    panel->parametersChanged({2});
    pump(50);
    const TLLayerWave& wave = panel->waveLayer();
    EXPECT_NEAR(wave.selectionStart * wave.samplesPerPixel * wave.contentWidth, 22050, 1);
    EXPECT_NEAR(wave.selectionEnd * wave.samplesPerPixel * wave.contentWidth, 66150, 1);
    EXPECT_FALSE(screenshot(frame, "wave-view-buffer-panel").empty());
}

} // namespace
