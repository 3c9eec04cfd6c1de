/*
 * Drives module panels with simulated pointer and key input and checks what arrives in the module
 * behind them. The tests load a module into a ModuleBench, open its window through the fixture and
 * cast the panel to its concrete type before touching its controls. Input travels from widget to
 * parameter while events are pumped, so checks come after a pump. Output is computed in blocks and
 * can be checked only after runBlocks. The map test also redirects an environment variable for the
 * whole process and puts it back at the end.
 */
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/dialogs/SelectedDoubleEntryDialog.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/notes/MIDINoteOnToValueListGUI.h"
#include "widgets/param/ParameterModulatorGUI.h"
#include "widgets/param/VariableGUI.h"
#include "widgets/param/maps/MapGUI.h"
#include "widgets/param/pads/VariablesMultiCanvas.h"
#include "widgets/param/pads/VariablesMultiGUI.h"
#include "widgets/param/pads/XYCanvas.h"
#include "widgets/param/pads/XYGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/param/ParameterModulator.h"
#include "modules/param/Variable.h"
#include "modules/param/keys/KeyStroke.h"
#include "modules/param/lists/MIDINoteOnToValueList.h"
#include "modules/param/maps/MapFiles.h"
#include "modules/param/maps/SampleMap.h"
#include "modules/param/pads/VariablesMulti.h"
#include "modules/param/pads/XY.h"

#include <cstdlib>
#include <functional>
#include <vector>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

class ParameterPadPanelsTest : public GuiTest {
protected:
    // Returns null when the module's window is not a ModuleWindow, so callers assert on the result
    // before asking for the panel. The wait and the extra pump let the window appear and settle
    // before input is sent to it.
    ModuleWindow* openWindow(Nodlet& module)
    {
        module.showGUI(ModuleWindow::handleOf(frame));
        auto* window = dynamic_cast<ModuleWindow*>(module.getWindow());
        if (window)
            waitUntil([window] { return window->IsShownOnScreen(); });
        pump(50);
        return window;
    }
    // A drag with the left button from one point of the window to another.
    void drag(wxWindow* window, wxPoint from, wxPoint to)
    {
        mouseDown(window, from);
        pump(20);
        // The stop halfway gives the widget a motion event between press and end point. From (51,
        // 201) to (400, 400) it falls on (225, 300), as integer division drops the halves.
        const wxPoint middle((from.x + to.x) / 2, (from.y + to.y) / 2);
        for (const wxPoint& at : {middle, to}) {
            mouseMove(window, at);
            pump(30);
        }
        mouseUp(window, to);
        pump(30);
    }
};

TEST_F(ParameterPadPanelsTest, XYPadFollowsThePointer)
{
    ModuleBench bench;
    XY& xy = bench.load(new XY);
    ModuleWindow* window = openWindow(xy);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<XYGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    XYCanvas* pad = panel->canvas();
    // The cursor starts in the middle of a pad whose far edge is at 250, the position where the
    // drag at the end of this test stops.
    EXPECT_EQ(pad->cursorX(), 125);
    EXPECT_EQ(pad->cursorY(), 125);

    click(pad, wxPoint(50, 200));
    pump(30);
    // Parameters are the position divided by 250: 50 / 250 = 0.2 and 200 / 250 = 0.8. With the
    // origin at the top, Y grows downwards.
    EXPECT_NEAR(xy.parameterX(), 0.2, 1e-6);
    EXPECT_NEAR(xy.parameterY(), 0.8, 1e-6);
    EXPECT_EQ(window->getStatusText(), " X: 0.200 Y: 0.800");

    // The origin turned over: "Y" and the cursor stay, the module turns
    // its output over.
    click(panel->originBox());
    pump(30);
    EXPECT_TRUE(xy.originAtBottom());
    EXPECT_EQ(pad->cursorY(), 200);
    EXPECT_NEAR(xy.parameterY(), 0.8, 1e-6);
    // The parameter is still 0.8 here, and only the output becomes 1 - 0.8 = 0.2. It needs a block
    // to be computed.
    bench.runBlocks(1);
    EXPECT_NEAR(bench.output(XY::YOut).back(), 0.2, 1e-6);

    // Dragging far out to the lower right stops at the pad's corner.
    drag(pad, wxPoint(51, 201), wxPoint(400, 400));
    EXPECT_EQ(pad->cursorX(), 250);
    EXPECT_EQ(pad->cursorY(), 250);
    EXPECT_NEAR(xy.parameterX(), 1.0, 1e-6);
    // A pointer move, unlike the click on the origin box, writes Y with the origin taken into
    // account: the cursor at 250 gives 1 - 250 / 250 = 0.
    EXPECT_NEAR(xy.parameterY(), 0.0, 1e-6) << "origin at the bottom";
    EXPECT_FALSE(screenshot(window, "xy-pad").empty());
}

TEST_F(ParameterPadPanelsTest, MultiVariableCanvasDragsValuesWithinTheirRanges)
{
    ModuleBench bench;
    VariablesMulti& m = bench.load(new VariablesMulti(16, false));
    // The range is set before the window opens. This one value widens the scale of the whole
    // canvas to -1 to 2, which the checks on scale() confirm.
    m.getParameter(3)->setUserMin(-1);
    m.getParameter(3)->setUserMax(2);
    ModuleWindow* window = openWindow(m);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<VariablesMultiGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    VariablesMultiCanvas* canvas = panel->canvas();
    EXPECT_EQ(canvas->scale().minimum, -1);
    EXPECT_EQ(canvas->scale().maximum, 2);
    const int height = canvas->GetClientSize().GetHeight();

    // Value 3 dragged to the top takes its own maximum; value 5 is held at 1.
    drag(canvas, wxPoint(105, height / 2), wxPoint(105, 1));
    // The drag ends one pixel below the top edge, so the value may fall slightly short of 2, hence
    // the tolerance. Value 5 is compared exactly because its own maximum of 1 cuts it off well
    // before that height. The x positions 105, 145, 185 and 225 meet values 3, 5, 7 and 9, which
    // puts neighbours 20 pixels apart.
    EXPECT_NEAR(m.value(3), 2.0, 0.05);
    drag(canvas, wxPoint(145, height / 2), wxPoint(145, 1));
    EXPECT_EQ(m.value(5), 1.0);
    click(canvas, wxPoint(185, 10));
    pump(30);
    EXPECT_EQ(m.value(7), 0.0) << "a click alone changes nothing";
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(5).back(), 1.0);

    // A double click asks for the number; one outside the user range is ignored.
    for (const char* typed : {"0.75", "3"}) {
        // The answer is registered before the double click that brings up the dialog. A failed
        // ASSERT inside the lambda leaves only the lambda, and the test carries on with the value
        // check below.
        onNextDialog([typed](wxDialog* d) {
            auto* dialog = dynamic_cast<SelectedDoubleEntryDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetTitle(), "Change value");
            dialog->setText(typed);
            key(dialog->textCtrl, WXK_RETURN);
        });
        doubleClick(canvas, wxPoint(225, 100));
        pump(50);
        // Both rounds expect 0.75: the first sets it, and the second types 3 and must leave it
        // alone. The order of the two strings therefore matters.
        EXPECT_EQ(m.value(9), 0.75) << typed;
    }

    m.setParameterDouble(m.getParameter(9), 0.5);
    // A change made on the module side reaches the canvas in two steps, the notification for value
    // 9 and then the idle call. The test makes both calls itself instead of waiting for them.
    window->parameterChanged(9);
    window->OnIdle(1000.0 / 60);
    EXPECT_EQ(canvas->shownValue(9), 0.5);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix. The number after it is left unchecked.
    EXPECT_EQ(window->getStatusText().rfind("Value 9 : ", 0), 0u) << window->getStatusText();
    EXPECT_FALSE(screenshot(window, "variables-multi-canvas").empty());
}

TEST_F(ParameterPadPanelsTest, MapPanelSavesAndLoadsInTheMapsFolder)
{
    test::ScratchFolder home;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer serves only to tell a variable that was unset from one that was set, even to an
    // empty value.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    {
        // The inner scope destroys the bench while the redirected data folder is still in force,
        // before the variable is restored.
        ModuleBench bench;
        SampleMap& map = bench.load(new SampleMap);
        map.readContents("1;0.5;");
        ModuleWindow* window = openWindow(map);
        ASSERT_NE(window, nullptr);
        auto* panel = dynamic_cast<MapGUI*>(window->getPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(window->FindWindow(panel->loadId()), nullptr);
        ASSERT_NE(window->FindWindow(panel->saveId()), nullptr);
        EXPECT_TRUE(panel->saveTo(MapFiles::folder() + "/panel.txt"));
        // Values are written with six decimals, so the 0.5 read in comes back as 0.500000.
        EXPECT_EQ(test::readFile(MapFiles::folder() + "/panel.txt"), "1;0.500000;");
        // Emptying the map first means the contents checked after loading can only have come from
        // the file.
        map.readContents("");
        EXPECT_TRUE(panel->loadFrom(MapFiles::folder() + "/panel.txt"));
        EXPECT_EQ(map.writeContents(), "1;0.500000;");
        // This target lies directly in the scratch folder. The refusal has to show in three
        // places: the return value, the absent file and the status text.
        EXPECT_FALSE(panel->saveTo(home.path() + "/outside.txt"));
        EXPECT_FALSE(std::filesystem::exists(home.path() + "/outside.txt"));
        EXPECT_EQ(window->getStatusText(), "Map not saved: see the log (maps folder only)");
        EXPECT_FALSE(screenshot(window, "map-panel").empty());
    }
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(ParameterPadPanelsTest, NoteOnListPanelEditsRangeAndValues)
{
    ModuleBench bench;
    MIDINoteOnToValueList& list = bench.load(new MIDINoteOnToValueList(true));
    ModuleWindow* window = openWindow(list);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<MIDINoteOnToValueListGUI*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    Parameter* modulation = list.getParameter(MIDINoteOnToValueList::Modulation);
    panel->maxField()->SetFocus();
    // ChangeValue empties the field without sending a text event. Without it, the typed 10 would
    // mix with the text already there.
    panel->maxField()->ChangeValue("");
    type(panel->maxField(), "10");
    key(panel->maxField(), WXK_RETURN);
    pump(20);
    EXPECT_EQ(modulation->getUserMax(), 10.0);
    panel->valuesArea()->SetFocus();
    type(panel->valuesArea(), "4;8");
    pump(20);
    EXPECT_EQ(list.getParameter(MIDINoteOnToValueList::Values)->getStringValue(), "4;8");
    bench.addMIDI(0, 3, 0x90, 60, 100);
    bench.runBlocks(1);
    // The message is a note-on for channel 1 with note 60 and velocity 100. The block then picks
    // 8, the second entry of the typed list, which fits under the maximum of 10 entered above.
    EXPECT_EQ(bench.parameter(MIDINoteOnToValueList::Modulation), 8.0);
    EXPECT_FALSE(screenshot(window, "note-on-value-list-panel").empty());
}

// Keys typed into the key stroke window reach the module as key numbers.
TEST_F(ParameterPadPanelsTest, KeyStrokeWindowTakesTheKeys)
{
    ModuleBench bench(48000, 64);
    KeyStroke& keys = bench.load(new KeyStroke);
    ModuleWindow* window = openWindow(keys);
    ASSERT_NE(window, nullptr);
    auto* panel = dynamic_cast<wxWindow*>(window->getPanel());
    ASSERT_NE(panel, nullptr);
    key(panel, 'b');
    pump(50);
    bench.runBlocks(1);
    // Typing a lower-case b gives 66, the code of the capital letter, not 98. Index 0 is checked
    // because the key was pressed before the block began.
    EXPECT_EQ(bench.output(KeyStroke::KeyNumber)[0], 66);
    EXPECT_EQ(bench.output(KeyStroke::KeyUp)[0], 1.0) << "pressed and released before the block";
    EXPECT_FALSE(screenshot(window, "key-stroke-panel").empty());
}

// Each panel numbers its controls from the window's first panel id (221) on
// and leaves the window's counter at its last.
TEST_F(ParameterPadPanelsTest, PanelsTakeTheirControlIdsFromTheFirstFreeId)
{
    using Controls = std::vector<wxWindow*>;
    // One row per module: load creates it in the given bench, and controls returns its controls in
    // the order their ids are expected to run.
    struct Case {
        const char* name;
        std::function<Nodlet&(ModuleBench&)> load;
        std::function<Controls(wxWindow& panel, ModuleWindow& window)> controls;
    };
    const Case cases[] = {
        {"XY", [](ModuleBench& b) -> Nodlet& { return b.load(new XY); },
         [](wxWindow& panel, ModuleWindow&) { return Controls{dynamic_cast<XYGUI&>(panel).originBox()}; }},
        {"ParameterModulator", [](ModuleBench& b) -> Nodlet& { return b.load(new ParameterModulator); },
         [](wxWindow& panel, ModuleWindow&) {
             // A cast to a reference throws when the panel has another type, so these lambdas need
             // no null check.
             auto& p = dynamic_cast<ParameterModulatorGUI&>(panel);
             return Controls{p.minBox(), p.maxBox()};
         }},
        {"Variable", [](ModuleBench& b) -> Nodlet& { return b.load(new Variable); },
         [](wxWindow& panel, ModuleWindow&) {
             auto& p = dynamic_cast<VariableGUI&>(panel);
             return Controls{p.minBox(), p.maxBox(), p.slider(), p.valueBox()};
         }},
        {"KeyStroke", [](ModuleBench& b) -> Nodlet& { return b.load(new KeyStroke); },
         [](wxWindow& panel, ModuleWindow&) { return Controls{&panel, panel.GetChildren().GetFirst()->GetData()}; }},
        {"SampleMap", [](ModuleBench& b) -> Nodlet& { return b.load(new SampleMap); },
         [](wxWindow&, ModuleWindow& window) {
             Controls buttons;  // "Load Map" and "Save Map" end the tool bar
             for (wxWindow* child : window.getToolsBar()->GetChildren())
                 if (dynamic_cast<PButton*>(child))
                     buttons.push_back(child);
             // Taking the last two needs a tool bar with at least two buttons.
             return Controls(buttons.end() - 2, buttons.end());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own bench and window, so numbering is expected to begin at 221 again.
        ModuleBench bench;
        ModuleWindow* window = openWindow(c.load(bench));
        ASSERT_NE(window, nullptr);
        auto* panel = dynamic_cast<wxWindow*>(window->getPanel());
        ASSERT_NE(panel, nullptr);
        const Controls controls = c.controls(*panel, *window);
        for (size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(window->FindWindow(221 + static_cast<int>(i)), controls[i]) << "id " << 221 + i;
        // The counter stands one past the last id used: four controls of Variable take 221 to 224
        // and leave 225.
        EXPECT_EQ(window->nextControlId(), 221 + static_cast<int>(controls.size()));
    }
}

} // namespace
