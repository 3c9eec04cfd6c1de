#include "model/parameters/Parameter.h"
#include "modules/midi/players/MatrixSequencer.h"
#include "support/ModuleBench.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/PKnob.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/timedmidi/MatrixSequencerGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include <vector>

namespace tarvik::matrix_sequencer_panel_test {

using MatrixSequencerPanelTest = test::GuiTest;

bool flagOf(Nodlet& module, int id)
{
    bool on = false;
    module.getParameter(id)->getValue(on);
    return on;
}

// The panel comes with the module window; check boxes and knobs edit their
// cells, the range boxes refuse a number outside the range, and the LED of
// the cell processing selected lights after the idle pass.
TEST_F(MatrixSequencerPanelTest, ControlsEditCellsAndTheLEDFollowsThePosition)
{
    test::ModuleBench bench(44100, 64);
    auto& seq = bench.load(new MatrixSequencer(4, 4, 1));
    seq.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(seq.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<MatrixSequencerGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));

    const int enable = seq.cellId(1, 2, MatrixSequencer::CellEnable);
    const int value = seq.cellId(1, 2, MatrixSequencer::CellValue);
    auto* check = dynamic_cast<CheckBox*>(panel->controlOf(enable));
    auto* knob = dynamic_cast<PKnob*>(panel->controlOf(value));
    ASSERT_NE(check, nullptr);
    ASSERT_NE(knob, nullptr);
    // Ids from 221: three per cell in row order, then the two boxes.
    EXPECT_EQ(check->GetId(), 221 + 3 * 6);
    EXPECT_EQ(knob->GetId(), 221 + 3 * 6 + 2);
    EXPECT_EQ(panel->minimumBox()->GetId(), 221 + 48);
    EXPECT_EQ(panel->getControlParameter(knob->GetId()), seq.getParameter(value));

    click(check, wxPoint(check->GetSize().x / 2, check->GetSize().y / 2));
    ASSERT_TRUE(waitUntil([&] { return !flagOf(seq, enable); }));
    // A drag upwards turns the knob up.
    const wxPoint centre(15, 15);
    const int before = knob->GetValue();
    mouseDown(knob, centre);
    for (int y = 14; y >= 0; --y)
        mouseMove(knob, wxPoint(15, y));
    mouseUp(knob, wxPoint(15, 0));
    ASSERT_TRUE(waitUntil([&] { return knob->GetValue() > before; }));
    EXPECT_NEAR(bench.parameter(value), knob->GetValue() / 255.0, 1e-9);

    // "Min Note" takes 40, refuses 200 and shows 40 again.
    panel->minimumBox()->SetValue("40");
    panel->commitText(panel->minimumBox());
    EXPECT_EQ(bench.parameter(MatrixSequencer::MinValue), 40.0);
    panel->minimumBox()->SetValue("200");
    panel->commitText(panel->minimumBox());
    EXPECT_EQ(bench.parameter(MatrixSequencer::MinValue), 40.0);
    EXPECT_EQ(panel->minimumBox()->GetValue(), "40.0");

    // A change made elsewhere reaches the knob on the window's tick.
    seq.getParameter(value)->setValue(1.0);
    window->parameterChanged(value);
    window->OnIdle(16);
    EXPECT_EQ(knob->GetValue(), 255);

    bench.setInput(0, std::vector<Sample>(64, Sample(3)));
    bench.setInput(1, std::vector<Sample>(64, Sample(3)));
    bench.runBlocks(1);
    bench.runIdle();
    window->OnIdle(16);
    auto* led = dynamic_cast<LED2*>(panel->controlOf(seq.cellId(3, 3, MatrixSequencer::CellActive)));
    ASSERT_NE(led, nullptr);
    EXPECT_TRUE(led->state.isLit());
    pump(100);
    screenshot(window, "matrix-sequencer-panel");
}

} // namespace tarvik::matrix_sequencer_panel_test
