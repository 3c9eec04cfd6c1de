#include "support/ModuleBench.h"
#include "widgets/controls/Choice.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/math/LFSRGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/math/logic/LFSR.h"

namespace tarvik::test {
namespace lfsr_gui_test {

using LFSRGUITest = GuiTest;

bool tapOn(LFSR& module, int tap)
{
    bool on = false;
    module.getParameter(tap)->getValue(on);
    return on;
}

int parameterValue(LFSR& module, int id)
{
    int value = 0;
    module.getParameter(id)->getValue(value);
    return value;
}

void choose(Choice* choice, int selection)
{
    choice->SetSelection(selection);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(selection);
    choice->GetEventHandler()->ProcessEvent(event);
}

// The shift register's window holds its own panel: clicks on the cell row
// toggle taps by x alone (612 is the last cell, nothing from 613 on), the
// choices set Length and Direction, and changes made elsewhere move the
// choices on the window's next tick.
TEST_F(LFSRGUITest, CellsAndChoicesEditTheRegistersParameters)
{
    ModuleBench bench;
    auto& lfsr = bench.load(new LFSR);
    lfsr.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(lfsr.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<LFSRGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    EXPECT_EQ(panel->lengthChoice()->GetId(), 221);
    EXPECT_EQ(panel->directionChoice()->GetId(), 222);
    EXPECT_EQ(panel->lengthChoice()->GetSelection(), 31);
    EXPECT_EQ(panel->directionChoice()->GetSelection(), 0);
    EXPECT_EQ(panel->getControlParameter(222), lfsr.getParameter(LFSR::Direction));

    LFSRCanvas* canvas = panel->canvas();
    const struct {
        wxPoint at;
        int toggled;  // -1: none
    } clicks[] = {{{612, 10}, 31}, {{613, 10}, -1}, {{2, 10}, 0}, {{24, 30}, 1}, {{100, 12}, 5}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.at.x);
        std::vector<bool> before;
        for (int t = 0; t < 32; ++t)
            before.push_back(tapOn(lfsr, t));
        click(canvas, c.at);
        pump(50);
        for (int t = 0; t < 32; ++t)
            EXPECT_EQ(tapOn(lfsr, t), t == c.toggled ? !before[size_t(t)] : bool(before[size_t(t)])) << t;
        EXPECT_FALSE(canvas->HasCapture());
    }

    choose(panel->lengthChoice(), 19);
    EXPECT_EQ(parameterValue(lfsr, LFSR::Length), 20);
    choose(panel->directionChoice(), 1);
    EXPECT_EQ(parameterValue(lfsr, LFSR::Direction), 1);

    lfsr.getParameter(LFSR::Direction)->setValue(0);
    window->parameterChanged(LFSR::Direction);
    lfsr.getParameter(LFSR::Length)->setValue(12);
    window->parameterChanged(LFSR::Length);
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(panel->directionChoice()->GetSelection(), 0);
    EXPECT_EQ(panel->lengthChoice()->GetSelection(), 11);
    pump(100);
    EXPECT_FALSE(screenshot(window, "lfsr-panel").empty());
}

// The window goes while the button is held on the cells: no capture is
// left behind.
TEST_F(LFSRGUITest, ClosingTheWindowWhileCapturedReleasesTheMouse)
{
    ModuleBench bench;
    auto& lfsr = bench.load(new LFSR);
    lfsr.showGUI(ModuleWindow::handleOf(frame));
    auto* window = dynamic_cast<ModuleWindow*>(lfsr.getWindow());
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<LFSRGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    LFSRCanvas* canvas = panel->canvas();
    mouseDown(canvas, wxPoint(630, 10));
    ASSERT_TRUE(waitUntil([&] { return canvas->HasCapture(); }));
    EXPECT_FALSE(tapOn(lfsr, 31));
    lfsr.closeGUI();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    mouseUp(frame);
    pump(50);
}

// x decides the cell: 0..23 cell 0, 24..42 cell 1, 612 cell 31; nothing from
// 613 on, nor past 640; negative x counts as 0.
TEST_F(LFSRGUITest, ClicksFindTheirCellByX)
{
    const struct {
        int x, cell;
    } cases[] = {{-7, 0}, {0, 0}, {4, 0}, {23, 0}, {24, 1}, {42, 1}, {43, 2},
                 {593, 30}, {594, 31}, {612, 31}, {613, -1}, {640, -1}, {641, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(LFSRCanvas::cellAt(c.x), c.cell) << c.x;
}

} // namespace lfsr_gui_test
} // namespace tarvik::test
