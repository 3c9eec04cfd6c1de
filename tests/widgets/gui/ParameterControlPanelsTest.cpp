/*
 * Opens the panels of a modulator and a variable in their module windows and edits them by
 * keyboard and slider events. Accepted entries must land in the parameter or its user range,
 * refused ones must leave it alone, and the blocks run afterwards must use the new values. A
 * change made directly on the parameter reaches the panel only after the window has been told of
 * it and its idle pass has run.
 */
#include "support/ModuleBench.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/param/ParameterModulatorGUI.h"
#include "widgets/param/VariableGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/Variable.h"

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

class ParameterControlPanelsTest : public GuiTest {
protected:
    ModuleWindow* openWindow(Nodlet& module)
    {
        module.showGUI(ModuleWindow::handleOf(frame));
        auto* window = dynamic_cast<ModuleWindow*>(module.getWindow());
        if (window)
            waitUntil([window] { return window->IsShownOnScreen(); });
        return window;
    }

    // Replaces the whole content of a box: it is emptied without a text event, typed into key by
    // key and committed by Return.
    void enter(TextBox* box, const std::string& text)
    {
        box->SetFocus();
        box->ChangeValue("");
        type(box, text);
        key(box, WXK_RETURN);
        pump(20);
    }

    // Setting a slider from code sends no event, so the one a user's drag would cause is built
    // here and handled before the call returns.
    static void slide(Slider* slider, int position)
    {
        slider->SetValue(position);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetEventObject(slider);
        event.SetInt(position);
        slider->GetEventHandler()->ProcessEvent(event);
    }
};

// The Min and Max boxes move the user range of "Modulation" while each stays
// on its side of the other; the signal then maps into the new range.
TEST_F(ParameterControlPanelsTest, ModulatorPanelEditsTheUserRange)
{
    ModuleBench bench;
    ParameterModulator& m = bench.load(new ParameterModulator);
    ModuleWindow* window = openWindow(m);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<ParameterModulatorGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->minBox()->GetValue(), "-1.0");
    Parameter* p = m.getParameter(ParameterModulator::Modulation);

    enter(panel->maxBox(), "4");
    EXPECT_EQ(p->getUserMax(), 4.0);
    // 5 lies above the maximum of 4 just entered, so the minimum stays at -1 and the box goes back
    // to it.
    enter(panel->minBox(), "5");
    EXPECT_EQ(p->getUserMin(), -1.0) << "above the maximum";
    EXPECT_EQ(panel->minBox()->GetValue(), "-1.0");
    enter(panel->minBox(), "x");
    EXPECT_EQ(panel->minBox()->GetValue(), "-1.0");

    bench.setInputConstant(0, 3.0);
    bench.runBlocks(1);
    // 3.0 lies within -1 to 4 and passes unchanged.
    EXPECT_EQ(bench.parameter(ParameterModulator::Modulation), 3.0) << "clamped into the wider range only";

    p->setUserMax(2.0);
    window->parameterChanged(ParameterModulator::Modulation);
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(panel->maxBox()->GetValue(), "2.0");
    EXPECT_FALSE(screenshot(window, "parameter-modulator-panel").empty());
}

// The slider sets 256 positions over the user range, the value box takes
// numbers inside it only, and the module puts out what the panel set.
TEST_F(ParameterControlPanelsTest, VariablePanelMovesTheValue)
{
    ModuleBench bench(48000, 8);
    Variable& v = bench.load(new Variable(false, 0));
    ModuleWindow* window = openWindow(v);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<VariableGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    Parameter* p = v.getParameter(Variable::Value);

    slide(panel->slider(), 51);
    // The positions run from 0 to 255 over a user range of 0 to 1, so position 51 stands for 0.2.
    EXPECT_DOUBLE_EQ(bench.parameter(Variable::Value), 51.0 / 255.0);
    bench.runBlocks(1);
    // Index 7 is the last sample of the 8-frame block.
    EXPECT_EQ(bench.output(0)[7], Sample(51.0 / 255.0));

    enter(panel->valueBox(), "0.75");
    EXPECT_DOUBLE_EQ(bench.parameter(Variable::Value), double(0.75f));
    // 0.75 * 255 is 191.25, and the slider takes the whole position 191.
    EXPECT_EQ(panel->slider()->GetValue(), 191);
    enter(panel->valueBox(), "1.5");
    EXPECT_DOUBLE_EQ(bench.parameter(Variable::Value), 0.75) << "outside the user range: refused";

    enter(panel->maxBox(), "10");
    EXPECT_EQ(p->getUserMax(), 10.0);
    enter(panel->minBox(), "abc");
    EXPECT_EQ(panel->minBox()->GetValue(), "0.0");

    p->setValue(5.0);
    window->parameterChanged(Variable::Value);
    window->OnIdle(1000.0 / 60);
    // With the maximum now 10, the value 5 lies halfway: 127.5, shown as 127, so the fraction is
    // dropped and not rounded up.
    EXPECT_EQ(panel->slider()->GetValue(), 127);
    pump(20);
    EXPECT_FALSE(screenshot(window, "variable-panel").empty());
}

} // namespace
