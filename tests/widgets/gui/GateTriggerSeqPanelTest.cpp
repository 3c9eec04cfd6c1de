#include "support/ModuleBench.h"
#include "widgets/controls/Choice.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/sequencers/GateTriggerSeqGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/generators/GateTrigger.h"

#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

using GateTriggerSeqPanelTest = GuiTest;

bool stepIsOn(Nodlet& module, int step)
{
    bool on = false;
    module.getParameter(step)->getValue(on);
    return on;
}

// The panel comes with the module window by type id; cells toggle their
// steps by click up to the last cell, the choices set the range, and the
// green outline follows the playing step, repainting only when it moved.
TEST_F(GateTriggerSeqPanelTest, CellsToggleStepsAndTheOutlineFollowsThePlayingStep)
{
    ModuleBench bench(48000, 16);
    auto& seq = bench.load(new GateTriggerSequencer(32));
    seq.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(seq.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<GateTriggerSeqGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    GateTriggerSeqCanvas* canvas = panel->canvas();
    EXPECT_EQ(canvas->GetSize(), wxSize(32 * 20 + 10, 50));
    EXPECT_EQ(panel->startChoice()->GetId(), 221);
    EXPECT_EQ(panel->endChoice()->GetId(), 222);
    EXPECT_EQ(panel->startChoice()->GetCount(), 32u);
    EXPECT_EQ(panel->endChoice()->GetSelection(), 31);

    // x 0..23 is cell 0, 612 the last cell, 613 past it.
    EXPECT_EQ(canvas->stepAt(0), 0);
    EXPECT_EQ(canvas->stepAt(23), 0);
    EXPECT_EQ(canvas->stepAt(24), 1);
    EXPECT_EQ(canvas->stepAt(612), 31);
    EXPECT_EQ(canvas->stepAt(613), -1);
    click(canvas, wxPoint(612, 15));
    ASSERT_TRUE(waitUntil([&] { return stepIsOn(seq, 31); }));
    click(canvas, wxPoint(10, 40));
    ASSERT_TRUE(waitUntil([&] { return stepIsOn(seq, 0); }));
    pump(600);  // past the double-click time: a second press, not a double click
    click(canvas, wxPoint(10, 40));
    ASSERT_TRUE(waitUntil([&] { return !stepIsOn(seq, 0); }));
    for (int i = 0; i < 31; ++i)
        EXPECT_FALSE(stepIsOn(seq, i)) << i;
    click(canvas, wxPoint(15 + 19 * 2, 15));
    ASSERT_TRUE(waitUntil([&] { return stepIsOn(seq, 2); }));

    // Choosing "8" as the end point; a start after it is taken as it is.
    panel->endChoice()->SetSelection(7);
    wxCommandEvent chosen(wxEVT_CHOICE, panel->endChoice()->GetId());
    chosen.SetEventObject(panel->endChoice());
    panel->endChoice()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(bench.parameterInt(seq.endPointId()), 8);
    seq.getParameter(seq.startPointId())->setValue(12);
    window->parameterChanged(seq.startPointId());
    window->OnIdle(16);
    EXPECT_EQ(panel->startChoice()->GetSelection(), 11);

    // Idle ticks with the step unmoved repaint nothing.
    pump(100);
    const int paints = canvas->paints();
    for (int i = 0; i < 5; ++i)
        window->OnIdle(16);
    pump(50);
    EXPECT_EQ(canvas->paints(), paints);

    // A reset with the first gate plays step 12 (index 11); the range runs
    // downward to 8, so the next gate plays index 10.
    std::vector<Sample> gate(16, 0);
    gate[0] = gate[4] = 1;
    bench.setInput(GateTriggerSequencer::GateIn, gate);
    bench.setInput(GateTriggerSequencer::Reset, std::vector<Sample>{1});
    bench.runBlocks(1);
    EXPECT_EQ(seq.currentStep(), 10);
    window->OnIdle(16);
    ASSERT_TRUE(waitUntil([&] { return canvas->currentStep() == 10; }));
    ASSERT_TRUE(waitUntil([&] { return canvas->paints() > paints; }));
    panel->SetFocus();
    pump(100);
    screenshot(window, "gate-trigger-sequencer-panel");
}

} // namespace
