#include "support/ModuleBench.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/matrix/MatrixCanvas2.h"
#include "widgets/matrix/MatrixGUI2.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"

#include <wx/textctrl.h>

#include <string>

namespace tarvik::test {
namespace matrix_panel_test {

using MatrixPanelTest = GuiTest;

MatrixGUI2* openPanel(Nodlet& module, wxWindow* parent, ModuleWindow*& window)
{
    module.showGUI(ModuleWindow::handleOf(parent));
    window = dynamic_cast<ModuleWindow*>(module.getWindow());
    if (!window)
        return nullptr;
    return dynamic_cast<MatrixGUI2*>(window->getPanel());
}

bool flag(Nodlet& module, int id)
{
    bool on = false;
    module.getParameter(id)->getValue(on);
    return on;
}

// The centre of a grid cell (column, row) in the canvas's window coordinates.
wxPoint cellPoint(MatrixCanvas2* canvas, int column, int row)
{
    return canvas->CalcScrolledPosition(wxPoint(column * 20 + 10, row * 20 + 10));
}

// Answers the rename dialog the grid opens with the text, after reading
// the text it offers.
void answerRename(const std::string& text, std::string& offered)
{
    GuiTest::onNextDialog([text, &offered](wxDialog* shown) {
        auto* dialog = dynamic_cast<RenameDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        offered = std::string(dialog->textCtrl->GetValue().utf8_str());
        dialog->textCtrl->SelectAll();
        GuiTest::type(dialog->textCtrl, text);
        GuiTest::key(dialog->textCtrl, WXK_RETURN);
    });
}

// Clicks toggle the cell under the release, headers toggle nothing, a
// double-click on a header renames, the box sets its switch, and changes
// made elsewhere (a crosspoint, names by command) reach the panel through
// the window.
TEST_F(MatrixPanelTest, GridTogglesRenamesAndFollowsTheModule)
{
    ModuleBench bench;
    AudioMatrix& matrix = bench.load(new AudioMatrix());
    ModuleWindow* window = nullptr;
    MatrixGUI2* panel = openPanel(matrix, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    MatrixCanvas2* canvas = panel->canvas();
    ASSERT_NE(panel->firstBox(), nullptr);
    EXPECT_EQ(panel->secondBox(), nullptr);
    EXPECT_EQ(panel->firstBox()->GetLabel(), "Use fade windows");
    EXPECT_EQ(panel->getControlParameter(panel->firstBox()->GetId()), matrix.getParameter(64));
    // All of an 8 x 8 grid is in view: nothing to scroll.
    int unitX = 0, unitY = 0;
    canvas->GetScrollPixelsPerUnit(&unitX, &unitY);
    EXPECT_EQ(unitX, 10);
    EXPECT_GE(canvas->GetClientSize().GetWidth(), 180);
    EXPECT_GE(canvas->GetClientSize().GetHeight(), 180);

    click(canvas, cellPoint(canvas, 3, 6));  // input 3, output 6
    ASSERT_TRUE(waitUntil([&] { return flag(matrix, 2 * 8 + 5); }));
    EXPECT_EQ(matrix.routing(2, 5), 1);
    EXPECT_TRUE(canvas->grid().shown(2, 5));

    // Pressed in one cell, released in the next column: only the latter.
    mouseDown(canvas, cellPoint(canvas, 1, 1));
    mouseUp(canvas, cellPoint(canvas, 2, 1));
    ASSERT_TRUE(waitUntil([&] { return flag(matrix, 1 * 8 + 0); }));
    EXPECT_FALSE(flag(matrix, 0));
    // Headers and the corner toggle nothing.
    click(canvas, cellPoint(canvas, 0, 4));
    click(canvas, cellPoint(canvas, 4, 0));
    click(canvas, cellPoint(canvas, 0, 0));
    pump(50);
    int on = 0;
    for (int id = 0; id < 64; ++id)
        on += flag(matrix, id) ? 1 : 0;
    EXPECT_EQ(on, 2);

    std::string offered;
    answerRename("Strings", offered);
    doubleClick(canvas, cellPoint(canvas, 3, 0));
    ASSERT_TRUE(waitUntil([&] { return canvas->grid().inputLabel(2) == "St"; }));
    EXPECT_EQ(offered, "3");
    EXPECT_EQ(matrix.getConnectors(Nodlet::Inputs)[2].name, "Strings");

    click(panel->firstBox());
    ASSERT_TRUE(waitUntil([&] { return flag(matrix, 64); }));

    matrix.getParameter(7 * 8 + 7)->setValue(true);
    window->parameterChanged(7 * 8 + 7);
    matrix.getParameter(64)->setValue(false);
    window->parameterChanged(64);
    window->OnIdle(1000.0 / 60);
    EXPECT_TRUE(canvas->grid().shown(7, 7));
    EXPECT_FALSE(panel->firstBox()->GetValue());

    EXPECT_TRUE(matrix.executeCommand("MATRIX_setOutputName_0", "Main"));
    EXPECT_EQ(canvas->grid().outputLabel(0), "1");
    matrix.executeCommand("UI_CONTAINED_MATRIXGUI_IONames_Refresh", "");
    EXPECT_EQ(canvas->grid().outputLabel(0), "Ma");
    pump(100);
    EXPECT_FALSE(screenshot(window, "audio-matrix-panel").empty());
}

// A 64-port MIDI matrix: both closing boxes, a 1300-pixel grid in 130
// scroll steps, and a click on a cell scrolled into view.
TEST_F(MatrixPanelTest, LargeGridScrollsAndShowsBothBoxes)
{
    ModuleBench bench;
    MIDIMatrix2& matrix = bench.load(new MIDIMatrix2(64));
    ModuleWindow* window = nullptr;
    MatrixGUI2* panel = openPanel(matrix, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->IsShownOnScreen(); }));
    MatrixCanvas2* canvas = panel->canvas();
    ASSERT_NE(panel->secondBox(), nullptr);
    EXPECT_EQ(panel->secondBox()->GetLabel(), "Close Sustain Pedal");
    EXPECT_EQ(panel->getControlParameter(panel->secondBox()->GetId()), matrix.getParameter(64 * 64 + 1));
    EXPECT_EQ(canvas->GetVirtualSize(), wxSize(1300, 1300));
    EXPECT_EQ(canvas->GetScrollRange(wxVERTICAL) , 130);
    EXPECT_EQ(canvas->grid().inputLabel(0), " 1");

    pump(100);
    EXPECT_FALSE(screenshot(window, "midi-matrix-64-panel-top").empty());
    canvas->Scroll(130, 130);  // as far as it goes
    pump(50);
    click(canvas, cellPoint(canvas, 64, 63));  // input 64, output 63
    ASSERT_TRUE(waitUntil([&] { return flag(matrix, 63 * 64 + 62); }));
    click(panel->secondBox());
    ASSERT_TRUE(waitUntil([&] { return flag(matrix, 64 * 64 + 1); }));
    pump(100);
    EXPECT_FALSE(screenshot(window, "midi-matrix-64-panel-end").empty());
}

} // namespace matrix_panel_test
} // namespace tarvik::test
