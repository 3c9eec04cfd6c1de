/*
 * Opens the windows of the spectral modules on a test bench and checks that what the user does
 * there reaches the module. The tests share one path: load a module into a ModuleBench, open its
 * window with openPanel(), act on the panel by mouse, keys or a menu event, then compare the
 * module's state with what is expected. The analyzer test joins two modules, carrying the spectrum
 * of one window to the other as drop text. Screenshots are taken along the way, after pump calls
 * that let the window draw.
 */
#include "support/ModuleBench.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/ControlListener.h"
#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/spectral/GraphDropTarget.h"
#include "widgets/spectral/SpectralCanvas.h"
#include "widgets/spectral/SpectralDisplayGraphGUI.h"
#include "widgets/spectral/SpectralEditorGraphGUI.h"
#include "widgets/spectral/SpectralGraphGUI.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/param/VariableGUI.h"
#include "widgets/windows/ModuleWindow.h"

#include "model/parameters/Parameter.h"
#include "modules/spectral/SpectralVariable.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"

#include <wx/menu.h>

#include <string>

using namespace tarvik;
using tarvik::test::GuiTest;
using tarvik::test::ModuleBench;

namespace {

using SpectralGraphWindowsTest = GuiTest;

// Shows the module's window and returns its panel as Panel, or null when the window or the panel
// is of another type; window is filled in even when the panel does not fit. The wait for the panel
// to appear does not change the result, so a non-null return says nothing about visibility.
template <class Panel>
Panel* openPanel(Nodlet& module, wxFrame* frame, ModuleWindow*& window)
{
    module.showGUI(ModuleWindow::handleOf(frame));
    window = dynamic_cast<ModuleWindow*>(module.getWindow());
    if (!window)
        return nullptr;
    auto* panel = dynamic_cast<Panel*>(window->getPanel());
    if (panel)
        GuiTest::waitUntil([&] { return panel->IsShownOnScreen(); });
    return panel;
}

// Reads through the Parameter object, so that a test can set the result against getBinValue(). The
// id has to belong to the module, as the parameter is dereferenced straight away.
float parameterValue(Nodlet& module, int id)
{
    float v = 0;
    module.getParameter(id)->getValue(v);
    return v;
}

// The graph window: a pen stroke over the canvas writes the module's bins
// and their parameters, filling the skipped bins; hovering reads a bin out.
TEST_F(SpectralGraphWindowsTest, GraphWindowPenReachesTheParameters)
{
    ModuleBench bench(44100, 512);
    auto& graph = bench.load(new SpectralGraph());
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<SpectralGraphGUI>(graph, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->fileChoice(), nullptr);
    GraphCanvas* canvas = panel->canvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->paints() > 0; }));  // the margin follows the font
    const SpectralCanvasModel& model = canvas->model();
    const int bins = model.numBins();
    // The stroke is laid out in canvas positions and the bins are looked up from them: it starts
    // at the middle position and ends 40 further on.
    const int from = canvas->binAtPosition(bins / 2), to = canvas->binAtPosition(bins / 2 + 40);
    auto x = [&](int position) { return model.xOfPosition(position) + 1; };  // inside the position
    mouseDown(canvas, wxPoint(x(bins / 2), 30));
    mouseMove(canvas, wxPoint(x(bins / 2) + 1, 30));
    // One jump over nearly 40 positions with no motion in between, so the bins passed over get
    // their value from the canvas joining the two points.
    mouseMove(canvas, wxPoint(x(bins / 2 + 40), 30));
    mouseUp(canvas, wxPoint(x(bins / 2 + 40), 30));
    ASSERT_TRUE(waitUntil([&] { return graph.getBinValue(to) > 0.5f; }));
    for (int b = from; b <= to; ++b) {
        EXPECT_GT(graph.getBinValue(b), 0.5f) << b;
        EXPECT_EQ(parameterValue(graph, b), graph.getBinValue(b)) << b;
    }
    // The button is up by now, so this move is a hover and not part of the stroke.
    mouseMove(canvas, wxPoint(x(bins / 2), 100));
    ASSERT_TRUE(waitUntil([&] { return window->getStatusText().find("Hz: ") != std::string::npos; }));
    window->OnIdle(16);
    pump(100);
    screenshot(window, "spectral-graph-window");
}

// The file choice's parameter menu acts on "PVOC File".
TEST_F(SpectralGraphWindowsTest, FileChoiceMenuResetsThePVOCFileParameter)
{
    // Takes the place of the menu's actions and notes which parameter a reset was asked for; the
    // other actions do nothing.
    struct ResetTarget : ParameterMenu::Actions {
        double resetToDefault(ControlListener* listener, int id) override
        {
            reset = listener ? listener->getControlParameter(id) : nullptr;
            return ParameterMenu::kNoValue;
        }
        double changeValue(ControlListener*, int) override { return ParameterMenu::kNoValue; }
        void manageLinks(ControlListener*, int) override {}
        void removeLinksTo(ControlListener*, int) override {}
        void removeLinksFrom(ControlListener*, int) override {}
        Parameter* reset = nullptr;
    } actions;
    ModuleBench bench(44100, 512);
    auto& graph = bench.load(new SpectralGraph());
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<SpectralGraphGUI>(graph, frame, window);
    ASSERT_NE(panel, nullptr);
    Choice* choice = panel->fileChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->parameterMenuItems(), std::vector<int>{ParameterMenu::ResetToDefault});
    // The menu is given a pointer to a local object, so it is taken out again below before actions
    // goes out of scope.
    ParameterMenu::install(&actions);
    // The command goes straight to the control, which spares the test a popup menu waiting for
    // input.
    wxCommandEvent reset(wxEVT_MENU, ParameterMenu::ResetToDefault);
    choice->GetEventHandler()->ProcessEvent(reset);
    ParameterMenu::install(nullptr);
    // Pointers are compared: the listener has to hand over the graph's own Parameter object.
    EXPECT_EQ(actions.reset, graph.getParameter(SpectralGraphGUI::kFileParameter));
}

// The bin delay's window: a linear axis up to 5000 and no file controls;
// "All to max" sets every bin to 5000.
TEST_F(SpectralGraphWindowsTest, BinDelayWindowAllToMax)
{
    ModuleBench bench(44100, 512);
    auto& delay = bench.load(new SpectralBinDelay(true));
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<SpectralGraphGUI>(delay, frame, window);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileChoice(), nullptr);
    EXPECT_EQ(panel->canvas()->model().scaleMode(), SpectralCanvasModel::Linear);
    wxCommandEvent press(wxEVT_MENU, panel->toolId(GraphToolAction::AllToMax));
    panel->onToolButton(press);
    for (int b = 0; b < delay.numBins(); b += 37)
        EXPECT_EQ(delay.getBinValue(b), 5000.0f) << b;
    window->OnIdle(16);
    pump(100);
    screenshot(window, "bin-delay-window");
}

// The analyzer: colour menus per channel, "Freeze" only with one channel;
// redraws on every second 1/15 s tick; a held spectrum dropped on the
// equalizer window becomes its gain curve.
TEST_F(SpectralGraphWindowsTest, FrozenAnalyzerSpectrumDropsOntoTheEqualizer)
{
    ModuleBench fourBench(44100, 512);
    auto& four = fourBench.load(new SpectralGraphAnalyzer(4));
    ModuleWindow* fourWindow = nullptr;
    auto* fourPanel = openPanel<SpectralDisplayGraphGUI>(four, frame, fourWindow);
    ASSERT_NE(fourPanel, nullptr);
    EXPECT_EQ(fourPanel->holdButton(), nullptr);
    ASSERT_EQ(fourPanel->colourButtons().size(), 4u);
    for (int c = 0; c < 4; ++c) {
        PPullUpButton* button = fourPanel->colourButtons()[static_cast<size_t>(c)];
        // Each channel has a block of 16 menu ids from 256 on, and its button bears the first:
        // channel 2 has 288. At the start, item c is ticked for channel c.
        EXPECT_EQ(button->GetId(), 256 + 16 * c);
        EXPECT_EQ(button->GetLabel(), wxString::Format("Chan %d colour", c));
        EXPECT_TRUE(button->menu->FindItemByPosition(static_cast<size_t>(c))->IsChecked());
    }
    // 256 + 16 + 3 = 275 is item 3 of channel 1, which turns its curve red.
    wxCommandEvent red(wxEVT_MENU, 256 + 16 * 1 + 3);
    fourPanel->onColourChosen(red);
    EXPECT_TRUE(fourPanel->colourButtons()[1]->menu->FindItemByPosition(3)->IsChecked());
    EXPECT_EQ(fourPanel->canvas()->curvePen(1).GetColour(), *wxRED);
    fourWindow->OnIdle(16);
    pump(100);
    screenshot(fourWindow, "analyzer-4-window");
    fourWindow->Hide();

    ModuleBench bench(44100, 512);
    auto& analyzer = bench.load(new SpectralGraphAnalyzer(1));
    ModuleWindow* window = nullptr;
    auto* panel = openPanel<SpectralDisplayGraphGUI>(analyzer, frame, window);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->holdButton(), nullptr);
    const int redraws = panel->redraws();
    panel->guiIdle(1000.0 / 15);
    EXPECT_EQ(panel->redraws(), redraws);
    panel->guiIdle(1000.0 / 15);
    EXPECT_EQ(panel->redraws(), redraws + 1);

    // A spectrum in the analyzer, through its parameters.
    for (int b = 0; b < analyzer.numBins(); ++b) {
        Parameter* p = analyzer.getParameter(b);
        // Bins 0, 3, 6 and so on get 0.5 and the rest 0.001, so a curve dropped one bin off would
        // not match. Bin 0 at 0.5 is also what the inverse check at the end starts from.
        analyzer.setParameterFloat(p, b % 3 == 0 ? 0.5f : 0.001f);
        analyzer.fireParameterUpdate(p, true);
    }
    bench.runBlocks(1);  // nothing pending from the last clear
    click(panel->holdButton());
    ASSERT_TRUE(waitUntil([&] { return panel->isHeld(); }));
    EXPECT_TRUE(analyzer.isHeld());
    window->OnIdle(16);
    pump(100);
    screenshot(window, "analyzer-frozen-window");

    ModuleBench eqBench(44100, 512);
    auto& eq = eqBench.load(new SpectralGraphEditor());
    ModuleWindow* eqWindow = nullptr;
    auto* eqPanel = openPanel<SpectralEditorGraphGUI>(eq, frame, eqWindow);
    ASSERT_NE(eqPanel, nullptr);
    ASSERT_EQ(dynamic_cast<GraphDropTarget*>(eqPanel->GetDropTarget()), eqPanel->dropTarget());
    // A real drag cannot run under the virtual display: the drop is driven
    // with the text the held analyzer's drag carries.
    const std::string text = panel->canvas()->dragText();
    ASSERT_TRUE(eqPanel->dropTarget()->OnDropText(10, 10, text));
    for (int b = 0; b < eq.numBins(); ++b) {
        ASSERT_FLOAT_EQ(eq.getBinValue(b), analyzer.getBinValue(b)) << b;
        ASSERT_FLOAT_EQ(parameterValue(eq, b), analyzer.getBinValue(b)) << b;
    }
    eqWindow->OnIdle(16);
    pump(100);
    screenshot(eqWindow, "magnitude-eq-window");

    // "Inverse" on the equalizer: 0.5 (-6 dB) becomes -94 dB.
    wxCommandEvent inverse(wxEVT_MENU, eqPanel->firstToolId() + 2);
    eqPanel->onToolButton(inverse);
    // In numbers the gain g becomes 1e-5 / g: 1e-5 / 0.5 is 2e-5, about -94 dB. The tolerance is
    // tight because the value itself is so small.
    EXPECT_NEAR(eq.getBinValue(0), 2e-5, 1e-9);
}

// A spectral variable with its frame connectors in reach.
template <class T>
struct OpenVariable : T {
    using T::frequencyPorts;
    using T::magnitudePorts;
};

// The spectral variables open the variable's window: the value typed there
// reaches every bin of the output frames and the slider follows it.
TEST_F(SpectralGraphWindowsTest, SpectralVariablesOpenTheVariableWindow)
{
    // The concrete types are kept beside the Nodlet pointer of each case, since the frame ports
    // are reached through OpenVariable, which makes them public.
    auto* frequency = new OpenVariable<FrequencyVariable>;
    auto* magnitude = new OpenVariable<MagnitudeVariable>;
    struct Case {
        Nodlet* module;
        bool frequency;
        const char* shot;
    } const cases[] = {{frequency, true, "frequency-variable-window"}, {magnitude, false, "magnitude-variable-window"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        ModuleBench bench(44100, 512);
        Nodlet& module = bench.load(c.module);
        ModuleWindow* window = nullptr;
        auto* panel = openPanel<VariableGUI>(module, frame, window);
        ASSERT_NE(panel, nullptr) << "the generic panel opened";

        panel->valueBox()->SetFocus();
        // ChangeValue() clears the box without a text event, so the typed 440 is the first change
        // the panel hears of and stands alone in the box.
        panel->valueBox()->ChangeValue("");
        type(panel->valueBox(), "440");
        key(panel->valueBox(), WXK_RETURN);
        pump(20);
        EXPECT_EQ(parameterValue(module, SpectralVariable::ParamValue), 440.0f);
        EXPECT_EQ(panel->slider()->GetValue(), 127);
        bench.runBlocks(1);
        auto& frames = c.frequency ? frequency->frequencyPorts().out(0) : magnitude->magnitudePorts().out(0);
        // Without this, an empty list of frames would let the loop below pass without a check.
        ASSERT_FALSE(frames.empty());
        // The last bin speaks for its frame, since a fill that stopped short would miss it.
        for (float* f : frames)
            EXPECT_EQ(f[bench.dsp().fftBins - 1], 440.0f);
        pump(20);
        EXPECT_FALSE(screenshot(window, c.shot).empty());
        module.hideGUI();
    }
}

} // namespace
