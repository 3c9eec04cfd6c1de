#include "support/ModuleBench.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/generic/FileSelectorPanel.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewContained.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/buffers/BasicAudioBuffer2.h"

#include <cmath>
#include <vector>

namespace tarvik::test {
namespace audio_buffer_panel_test {

using AudioBufferPanelTest = GuiTest;

// The recordable buffer's window is a wave view of its two channels with
// both cursors, zoom buttons, the take's file selector and the buffer's
// parameters, whose "Save" button waits for a file name.
TEST_F(AudioBufferPanelTest, WaveViewWithCursorsZoomAndSave)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new BasicAudioBuffer2(2, false));
    bench.setParameter(BasicAudioBuffer2::SizeMs, 50);  // 2205 frames
    bench.runIdle();
    std::vector<Sample> sine(2205), saw(2205);
    for (size_t k = 0; k < sine.size(); ++k) {
        sine[k] = static_cast<Sample>(0.8 * std::sin(k * 6.283185307179586 / 441.0));
        saw[k] = static_cast<Sample>(((k % 300) / 150.0 - 1.0) * 0.5);
    }
    bench.setInput(0, sine);
    bench.setInput(1, saw);
    bench.setInputConstant(2 + BasicAudioBuffer2::PlainRecordGate, 1);
    bench.runBlocks(30);  // 1920 samples recorded
    bench.setInputConstant(2 + BasicAudioBuffer2::PlainRecordGate, 0);

    buffer.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(buffer.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<WaveViewContained*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    TLLayerWave& wave = panel->view()->waveLayer();
    EXPECT_TRUE(wave.hasData);
    EXPECT_EQ(wave.channelCount(), 2u);

    // Play from the loop start: the play cursor moves, the panel hears of
    // it on the next ticks.
    bench.setInputConstant(2 + BasicAudioBuffer2::PlainPlayGate, 1);
    bench.runBlocks(10);
    buffer.OnIdle(60);
    buffer.OnIdle(60);
    EXPECT_GT(buffer.dataProvider()->getCursorPosition(0), 0.2f);

    // The zoom buttons sit on the window's tool bar, beside its rename button.
    EXPECT_EQ(panel->zoomInButton()->GetParent(), window->getToolsBar());
    EXPECT_EQ(panel->zoomOutButton()->GetParent(), window->getToolsBar());
    const uint32_t before = wave.samplesPerPixel;
    click(panel->zoomInButton());
    ASSERT_TRUE(waitUntil([&] { return wave.samplesPerPixel < before; }));
    click(panel->zoomOutButton());
    ASSERT_TRUE(waitUntil([&] { return wave.samplesPerPixel == before; }));
    wave.samplesPerPixel = 4;
    panel->view()->layersChanged();

    // "Save" waits for a file name, chosen beside the view.
    ASSERT_NE(panel->parameterPanel(), nullptr);
    wxWindow* save = panel->parameterPanel()->controlOf(BasicAudioBuffer2::Save);
    ASSERT_NE(save, nullptr);
    auto* file = dynamic_cast<FileSelectorPanel*>(panel->parameterPanel()->controlOf(BasicAudioBuffer2::File));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(save->IsEnabled());
    file->accept("/tmp/never-written.aiff", "/tmp", 0);
    std::string name;
    buffer.getParameter(BasicAudioBuffer2::File)->getValueString(name);
    EXPECT_EQ(name, "/tmp/never-written.aiff");
    window->OnIdle(16);
    ASSERT_TRUE(waitUntil([&] { return save->IsEnabled(); }));
    EXPECT_EQ(file->labelText(), "never-written.aiff");
    click(save);
    ASSERT_TRUE(waitUntil([&] { return bench.parameter(BasicAudioBuffer2::Save) == 1.0; }));
    pump(100);
    screenshot(window, "audio-buffer-panel");
    buffer.hideGUI();
}

// The view's selection is the buffer's loop: it follows "In Point" and "Out
// Point" (the out point is the loop's last frame), and a selection the user
// drags writes back only the end that moved.
TEST_F(AudioBufferPanelTest, SelectionIsTheLoop)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new BasicAudioBuffer2(1, false));
    bench.setParameter(BasicAudioBuffer2::SizeMs, 50);  // 2205 frames
    bench.runIdle();
    bench.setInput(0, std::vector<Sample>(2205, 0.5));
    bench.setInputConstant(1 + BasicAudioBuffer2::PlainRecordGate, 1);
    bench.runBlocks(30);

    buffer.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(buffer.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<WaveViewContained*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    TLLayerWave& wave = panel->view()->waveLayer();
    ASSERT_TRUE(wave.hasData);

    bench.setParameter(BasicAudioBuffer2::InPoint, 100);
    bench.setParameter(BasicAudioBuffer2::OutPoint, 999);
    panel->parametersChanged({BasicAudioBuffer2::InPoint, BasicAudioBuffer2::OutPoint});
    EXPECT_EQ(wave.firstFrame(), 100);
    EXPECT_EQ(wave.lastFrame(), 999);

    // What the layer reports reaches the buffer through the view.
    panel->view()->selectionChanged(100, 1500);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::InPoint), 100);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::OutPoint), 1500);
    panel->view()->selectionChanged(200, 1500);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::InPoint), 200);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::OutPoint), 1500);
    buffer.hideGUI();
}

} // namespace audio_buffer_panel_test
} // namespace tarvik::test
