#include "support/ModuleBench.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/generic/FileSelectorPanel.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/TextBox.h"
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

wxRect screenRect(const wxWindow* window)
{
    return wxRect(window->GetScreenPosition(), window->GetSize());
}

// Window's tool bar, the buffer's first and second bar and the view follow
// one another down the window, each bar as wide as the window's client
// area, and no control of a bar is cut off by it.
void expectBarsInPlace(ModuleWindow& window, WaveViewContained& panel)
{
    ASSERT_NE(panel.firstBar(), nullptr);
    ASSERT_NE(panel.secondBar(), nullptr);
    const std::vector<wxWindow*> column{window.getToolsBar(), panel.firstBar(), panel.secondBar(), panel.view()};
    for (size_t k = 1; k < column.size(); ++k)
        EXPECT_LE(screenRect(column[k - 1]).GetBottom(), screenRect(column[k]).GetTop()) << k;
    const wxRect client(window.GetScreenPosition() + window.GetClientAreaOrigin(), window.GetClientSize());
    for (PToolBar* bar : {panel.firstBar(), panel.secondBar()}) {
        EXPECT_EQ(bar->GetParent(), &window);
        EXPECT_EQ(bar->GetSize().x, window.GetClientSize().x);
        EXPECT_TRUE(client.Contains(screenRect(bar)));
        for (const wxWindow* control : bar->GetChildren())
            EXPECT_TRUE(screenRect(bar).Contains(screenRect(control))) << control->GetClassInfo()->GetClassName();
    }
    EXPECT_EQ(panel.sizeField()->GetParent(), panel.firstBar());
    EXPECT_EQ(panel.interpolationChoice()->GetParent(), panel.firstBar());
    for (const wxWindow* control :
         {static_cast<wxWindow*>(panel.fileSelector()), static_cast<wxWindow*>(panel.saveButton()),
          static_cast<wxWindow*>(panel.monoBox()), static_cast<wxWindow*>(panel.clearingBox())})
        EXPECT_EQ(control->GetParent(), panel.secondBar());
}

// The recordable buffer's window is a wave view of its two channels with
// both cursors, zoom buttons on the window's tool bar and the buffer's two
// bars between that bar and the view; "Save" waits for a file name.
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

    // "Save" waits for a file name, chosen on the second bar.
    PButton* save = panel->saveButton();
    FileSelectorPanel* file = panel->fileSelector();
    ASSERT_NE(save, nullptr);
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
    expectBarsInPlace(*window, *panel);
    EXPECT_FALSE(screenshot(window, "audio-buffer-panel").empty());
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

// With the pointer: dragging the end marker moves only the out point,
// dragging the start marker only the in point; a loop set from outside
// (as OSC or a link would) moves the drawn markers.
TEST_F(AudioBufferPanelTest, DraggedSelectionSetsTheLoopPoints)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new BasicAudioBuffer2(1, false));
    bench.setParameter(BasicAudioBuffer2::SizeMs, 50);  // 2205 frames
    bench.runIdle();
    bench.setInput(0, std::vector<Sample>(2205, 0.5));
    bench.setInputConstant(1 + BasicAudioBuffer2::PlainRecordGate, 1);
    bench.runBlocks(30);
    bench.setParameter(BasicAudioBuffer2::InPoint, 320);
    bench.setParameter(BasicAudioBuffer2::OutPoint, 1599);

    buffer.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(buffer.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<WaveViewContained*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    WaveView* view = panel->view();
    TLLayerWave& wave = view->waveLayer();
    wave.samplesPerPixel = 4;  // 2205 frames in about 551 columns
    view->layersChanged();
    ASSERT_TRUE(waitUntil([&] { return wave.contentWidth > 500; }));
    panel->parametersChanged({BasicAudioBuffer2::InPoint, BasicAudioBuffer2::OutPoint});
    ASSERT_TRUE(waitUntil([&] { return wave.startMarkerX() >= 0 && wave.endMarkerX() > wave.startMarkerX(); }));
    // The plot starts 5 pixels into the view.
    const auto column = [&](int x) { return x + view->scrollOffset() - 5; };
    EXPECT_NEAR(column(wave.startMarkerX()), 320 / 4, 1);
    EXPECT_NEAR(column(wave.endMarkerX()), 1600 / 4, 1);
    const int y = view->GetClientSize().y / 3;

    const int endX = wave.endMarkerX();
    mouseDown(view, {endX, y});
    mouseMove(view, {endX + 30, y});
    mouseMove(view, {endX + 60, y});
    mouseUp(view, {endX + 60, y});
    ASSERT_TRUE(waitUntil([&] { return !wave.isDragging(); }));
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::InPoint), 320);
    EXPECT_NEAR(bench.parameterInt(BasicAudioBuffer2::OutPoint), 1599 + 60 * 4, 8);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::OutPoint), wave.lastFrame());

    const int out = bench.parameterInt(BasicAudioBuffer2::OutPoint);
    const int startX = wave.startMarkerX();
    mouseDown(view, {startX, y});
    mouseMove(view, {startX - 20, y});
    mouseMove(view, {startX - 40, y});
    mouseUp(view, {startX - 40, y});
    ASSERT_TRUE(waitUntil([&] { return !wave.isDragging(); }));
    EXPECT_NEAR(bench.parameterInt(BasicAudioBuffer2::InPoint), 320 - 40 * 4, 8);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::InPoint), wave.firstFrame());
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::OutPoint), out);

    // From outside, through the window's tick as every other change.
    for (const auto& [id, value] : {std::pair{BasicAudioBuffer2::InPoint, 800}, {BasicAudioBuffer2::OutPoint, 1199}}) {
        Parameter* p = buffer.getParameter(id);
        buffer.setParameterInt(p, value);
        buffer.fireParameterUpdate(p, true);
    }
    window->OnIdle(16);
    ASSERT_TRUE(waitUntil([&] { return wave.firstFrame() == 800 && wave.lastFrame() == 1199; }));
    ASSERT_TRUE(waitUntil([&] { return std::abs(column(wave.startMarkerX()) - 200) <= 1; }));
    EXPECT_NEAR(column(wave.endMarkerX()), 300, 1);
    pump(50);
    EXPECT_FALSE(screenshot(window, "audio-buffer-loop-dragged").empty());
    buffer.hideGUI();
}

// The bars' controls write their parameters through the window's path and
// follow them; a size text that is no number or lies outside the range is
// refused and the field shows the current value again.
TEST_F(AudioBufferPanelTest, BarControlsWriteAndFollowTheirParameters)
{
    ModuleBench bench(44100, 64);
    auto& buffer = bench.load(new BasicAudioBuffer2(2, false));
    bench.setParameter(BasicAudioBuffer2::SizeMs, 50);
    bench.runIdle();
    buffer.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(buffer.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<WaveViewContained*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));

    TextBox* size = panel->sizeField();
    ASSERT_NE(size, nullptr);
    const wxString shown = size->GetValue();
    EXPECT_TRUE(shown.StartsWith("50")) << shown;
    struct Case {
        const char* text;
        double expected;
    };
    for (const Case& c : {Case{"abc", 50}, Case{"400000", 50}, Case{"0", 50}, Case{"75 ms", 75}, Case{"60", 60}}) {
        size->SetFocus();
        size->ChangeValue(c.text);
        key(size, WXK_RETURN);
        ASSERT_TRUE(waitUntil([&] { return size->GetValue() != c.text; })) << c.text;
        EXPECT_DOUBLE_EQ(bench.parameter(BasicAudioBuffer2::SizeMs), c.expected) << c.text;
        EXPECT_TRUE(size->GetValue().StartsWith(wxString::Format("%g", c.expected))) << c.text;
    }
    // Leaving the field commits like Return.
    size->SetFocus();
    size->ChangeValue("40");
    panel->interpolationChoice()->SetFocus();
    ASSERT_TRUE(waitUntil([&] { return bench.parameter(BasicAudioBuffer2::SizeMs) == 40.0; }));

    Choice* choice = panel->interpolationChoice();
    ASSERT_GT(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetSelection(), bench.parameterInt(BasicAudioBuffer2::InterpolationType));
    choice->SetSelection(0);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetInt(0);
    choice->ProcessWindowEvent(chosen);
    EXPECT_EQ(bench.parameterInt(BasicAudioBuffer2::InterpolationType), 0);

    // Each box reports its own clicks.
    click(panel->clearingBox());
    ASSERT_TRUE(waitUntil([&] { return bench.parameter(BasicAudioBuffer2::ImmediateClearing) == 1.0; }));
    EXPECT_EQ(bench.parameter(BasicAudioBuffer2::SaveToMono), 0.0);
    click(panel->monoBox());
    ASSERT_TRUE(waitUntil([&] { return bench.parameter(BasicAudioBuffer2::SaveToMono) == 1.0; }));
    EXPECT_EQ(bench.parameter(BasicAudioBuffer2::ImmediateClearing), 1.0);

    // Changes from outside reach the controls on the window's tick.
    for (const auto& [id, value] : {std::pair{BasicAudioBuffer2::InterpolationType, 1},
                                    {BasicAudioBuffer2::SaveToMono, 0}, {BasicAudioBuffer2::ImmediateClearing, 0}}) {
        Parameter* p = buffer.getParameter(id);
        buffer.setParameterInt(p, value);
        buffer.fireParameterUpdate(p, true);
    }
    Parameter* sizeMs = buffer.getParameter(BasicAudioBuffer2::SizeMs);
    buffer.setParameterDouble(sizeMs, 25);
    buffer.fireParameterUpdate(sizeMs, true);
    window->OnIdle(16);
    ASSERT_TRUE(waitUntil([&] { return choice->GetSelection() == 1; }));
    EXPECT_FALSE(panel->monoBox()->GetValue());
    EXPECT_FALSE(panel->clearingBox()->GetValue());
    EXPECT_TRUE(size->GetValue().StartsWith("25")) << size->GetValue();

    // A stored value past the choices (patch or OSC) selects nothing, with
    // no toolkit complaint.
    Parameter* interpolation = buffer.getParameter(BasicAudioBuffer2::InterpolationType);
    buffer.setParameterInt(interpolation, 99);
    buffer.fireParameterUpdate(interpolation, true);
    window->OnIdle(16);
    ASSERT_TRUE(waitUntil([&] { return choice->GetSelection() == wxNOT_FOUND; }));
    buffer.hideGUI();
}

} // namespace audio_buffer_panel_test
} // namespace tarvik::test
