/*
 * Drives the plug-in host's windows from the outside: the generic parameter window, program files,
 * MIDI learn, embedded X11 editors and the toolkit's event pass. Four tests load a plug-in made
 * for testing, whose settings and recorded calls are reached through one TestPluginControl; two
 * others load plug-ins installed by Debian. A value set in a window reaches the plug-in when the
 * bench runs a block, and a change made elsewhere reaches the window on a tick, so a test runs the
 * fitting one before it looks. Settings of the test plug-in are made before the module loads it.
 */
#include "hosts/plugins/TestPluginControl.h"
#include "hosts/vst2/NodletVST.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDICCSource.h"
#include "model/parameters/ParameterPool.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/Slider.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/ControlEvents.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/plugins/common/PluginEditorPanel.h"
#include "widgets/plugins/common/ToolkitEventLoop.h"
#include "widgets/plugins/common/X11EditorErrors.h"
#include "widgets/plugins/vst2/VSTGUIGeneric.h"
#include "widgets/plugins/vst2/VSTGui2.h"

#include <dlfcn.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace tarvik::test {
namespace {

// Debian's dpf-plugins-vst: a three-band equaliser with an X11 editor.
constexpr const char* kEqualiser = "/usr/lib/vst/3BandEQ-vst.so";

// Returns the control object that lives inside the test plug-in's own library. The loader keeps
// one copy of a library file per process, so what a test sets here is what the plug-in instance
// loaded through NodletVST sees. The handle is not closed again, which keeps the returned
// reference valid after this function ends.
TestPluginControl& pluginControl()
{
    void* handle = dlopen(NODLET_TEST_VST, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    // The symbol is looked up by its plain name, so the plug-in has to export it with C linkage; a
    // mangled C++ name would not be found.
    auto control = reinterpret_cast<ControlProc>(dlsym(handle, "nodletTestPluginControl"));
    return *control();
}

// Only the address travels through WindowHandle, an opaque type here. Whoever receives it has to
// cast it back to wxWindow*, the exact type it had before, and not to a derived class.
WindowHandle* handleOf(wxWindow* window)
{
    return reinterpret_cast<WindowHandle*>(window);
}

// One GUI tick: the module's idle pass (editor idle, learn hand-over) and
// the window's.
void tick(NodletVST& module)
{
    // The module's pass comes first, so that whatever it hands over is already there when the
    // window refreshes. The window is asked for afresh on each tick, because a module whose GUI is
    // closed may have none.
    module.OnIdle(1000.0 / 60.0);
    if (VSTGUIBase* window = module.pluginWindow())
        window->OnIdle(1000.0 / 60.0);
}

// Gives each test the control object of the test plug-in in a reset state. The tests of Debian
// plug-ins share the fixture for its frame and helpers and leave the control alone.
class VSTWindowsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        control = &pluginControl();
        // The library stays loaded from one test to the next, and its control object with it, so
        // flags, sizes and call counts of an earlier test would still be there without this reset.
        control->reset();
    }
    TestPluginControl* control = nullptr;
};

TEST_F(VSTWindowsTest, GenericWindowMovesEveryParameterAndShowsOutsideChanges)
{
    control->numParams = 4;
    ModuleBench bench;
    auto& module = bench.load(new NodletVST("4242", "TestGain", "Test Vendor", NODLET_TEST_VST));
    module.showGUI(handleOf(frame));
    auto* window = dynamic_cast<VSTGUIGeneric*>(module.pluginWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));
    pump(50);
    EXPECT_EQ(window->getProgramChoice()->GetCount(), 2u);
    EXPECT_EQ(window->getProgramChoice()->GetStringSelection(), "First");

    // "reserved" (index 1) is hidden from the module's lists, yet this
    // window is the only place to set it: every plug-in parameter has its
    // row, numbered in id order.
    ASSERT_FALSE(module.getParameter(1)->isVisible());
    // Row number to parameter id. Row r owns the window ids from kFirstRowId + 3 * r: the slider
    // is the first of them and the text box the next, so row 2 has its slider at kFirstRowId + 6.
    const int rows[] = {0, 1, 2, 3};
    ASSERT_EQ(window->parameterOfSlider(VSTGUIGeneric::kFirstRowId + 3 * 4), -1) << "no fifth row";
    for (int r = 0; r < 4; ++r) {
        const int sliderId = VSTGUIGeneric::kFirstRowId + 3 * r;
        ASSERT_EQ(window->parameterOfSlider(sliderId), rows[r]);
        auto* slider = dynamic_cast<Slider*>(window->FindWindow(sliderId));
        ASSERT_NE(slider, nullptr);
        // SetValue moves a wxSlider without raising an event, so the event a user's drag would
        // cause is sent by hand. Position 51 of 255 is 51 / 255 = 0.2, the value expected in the
        // plug-in.
        slider->SetValue(51);
        send(slider, wxEVT_SLIDER, 51);
        // While blocks run, the next block hands the value to the plug-in.
        bench.runBlocks(1);
        EXPECT_NEAR(control->params[rows[r]], 0.2f, 1e-6f) << "row " << r << " reached the plug-in";
        // rfind with start position 0 can match only at the very beginning, so this reads as
        // "starts with": the status line opens with the parameter's name and a colon.
        EXPECT_EQ(window->getStatusText().rfind(module.getParameter(rows[r])->getName() + ": ", 0), 0u);

        // The other direction: the value is set on the module and the window learns of it on the
        // tick. 0.999 * 255 = 254.7 shows as 254, so the position is cut and not rounded; 255
        // would claim the full value.
        module.setParameterDouble(module.getParameter(rows[r]), 0.999);
        tick(module);
        EXPECT_EQ(slider->GetValue(), 254);
        auto* box = dynamic_cast<TextBox*>(window->FindWindow(sliderId + 1));
        ASSERT_NE(box, nullptr);
        std::string text;
        module.getParameter(rows[r])->getValueText(text);
        EXPECT_EQ(box->GetValue().utf8_string(), text);
    }

    auto* box = dynamic_cast<TextBox*>(window->FindWindow(VSTGUIGeneric::kFirstRowId + 1));
    // A comma is taken as the decimal sign. ChangeValue raises no text event, so nothing happens
    // before the Enter event. The result 0.5 lies at 127.5 on the slider and shows as 127.
    box->ChangeValue("0,5");
    send(box, wxEVT_TEXT_ENTER);
    double value = 0.0;
    module.getParameter(0)->getValue(value);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(dynamic_cast<Slider*>(window->FindWindow(VSTGUIGeneric::kFirstRowId))->GetValue(), 127);
    box->ChangeValue("0.7 ");
    send(box, wxEVT_TEXT_ENTER);
    module.getParameter(0)->getValue(value);
    EXPECT_DOUBLE_EQ(value, 0.5) << "a blank after the number is refused";
    // The refused text must not stay in the box either: it goes back to the text of the value
    // still in force.
    std::string half;
    module.getParameter(0)->getValueText(half);
    EXPECT_EQ(box->GetValue().utf8_string(), half);

    // Changes arriving while the window refreshes are not lost.
    for (int i = 0; i < 20; ++i)
        module.setParameterDouble(module.getParameter(2), 0.05 * i);
    // One tick after twenty changes has to show the last of them: 0.05 * 19 = 0.95, and 0.95 * 255
    // = 242.25 gives 242.
    tick(module);
    EXPECT_EQ(dynamic_cast<Slider*>(window->FindWindow(VSTGUIGeneric::kFirstRowId + 6))->GetValue(), 242);

    // A plug-in that cannot follow a sync source shows no sync row until
    // its "Sync Source" parameter says it can.
    EXPECT_FALSE(window->getSyncChoice()->IsShown());
    module.setParameterState(module.getParameter(Nodlet::ParamSyncSource), true);
    tick(module);
    EXPECT_TRUE(window->getSyncChoice()->IsShown());
    EXPECT_TRUE(window->getSyncLabel()->IsShown());
    pump(50);

    screenshot(window, "vst2-generic-window");
    // Closing hides; the window lives on until the module deletes it.
    window->Close();
    EXPECT_FALSE(window->IsShown());
    // Closing must leave the module's pointer as it was, so that showGUI brings back this same
    // window; the checks that follow still use the old pointer.
    EXPECT_EQ(module.pluginWindow(), window);
    module.showGUI(handleOf(frame));
    EXPECT_TRUE(window->IsShown());
    module.closeGUI();
}

TEST_F(VSTWindowsTest, ProgramSavedFromTheWindowLoadsBackIdentical)
{
    ScratchFolder scratch;
    ModuleBench bench;
    auto& module = bench.load(new NodletVST("4242", "TestGain", "Test Vendor", NODLET_TEST_VST));
    module.showGUI(handleOf(frame));
    auto* window = dynamic_cast<VSTGUIGeneric*>(module.pluginWindow());
    ASSERT_NE(window, nullptr);
    // Calls the window's handler directly in place of an event. Positions 200 and 17 stand for
    // about 0.784 and 0.067, two values that differ from each other, so a mix-up of parameters
    // would show after loading.
    window->sliderMoved(VSTGUIGeneric::kFirstRowId, 200);
    window->sliderMoved(VSTGUIGeneric::kFirstRowId + 6, 17);
    bench.runBlocks(1);
    // The values are read back from the plug-in after a block, as floats. The comparison after
    // loading is exact, so the file must keep them bit for bit.
    const float saved0 = control->params[0];
    const float saved2 = control->params[2];
    // What "Save" does with a name typed with another extension under the
    // program filter.
    const std::string path = VSTWindowFrame::fxSavePath(scratch / "sound.fxb", 1);
    ASSERT_EQ(std::filesystem::path(path).extension(), ".fxp");
    module.saveFx(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        EXPECT_EQ(entry.path(), path) << "no temporary file is left beside it";

    // Moves both parameters away from the saved state; without this, a loadFx that did nothing
    // would pass. The ASSERT below makes sure that the first move arrived.
    window->sliderMoved(VSTGUIGeneric::kFirstRowId, 3);
    window->sliderMoved(VSTGUIGeneric::kFirstRowId + 6, 250);
    bench.runBlocks(1);
    ASSERT_NE(control->params[0], saved0);
    module.loadFx(path);
    // No block runs between loading and these checks: loadFx itself has to put the program into
    // the plug-in. Only the window needs a tick before its slider is back at 200.
    EXPECT_EQ(control->params[0], saved0);
    EXPECT_EQ(control->params[2], saved2);
    tick(module);
    EXPECT_EQ(dynamic_cast<Slider*>(window->FindWindow(VSTGUIGeneric::kFirstRowId))->GetValue(), 200);
    module.closeGUI();
}

// A source of controller values with no processing of its own: the test feeds it through
// handleCCEvents, and each controller number has a parameter of that number, such as
// getParameter(7) for controller 7.
class ControllerSource : public MIDICCSource {
public:
    ControllerSource()
    {
        setInstanceName("Keys");
        createCCParameters(0);
    }
    void process() override {}
};

TEST_F(VSTWindowsTest, MidiLearnLinksAControllerToAPluginParameter)
{
    // Locals are destroyed in reverse order, so the group declared first outlives the source that
    // has it as its parent.
    NodletGroup patch(nullptr);
    auto sourceBench = std::make_unique<ModuleBench>();
    auto& source = sourceBench->load(new ControllerSource);
    source.setParentGroup(&patch);
    ModuleBench bench;
    auto& module = bench.load(new NodletVST("4242", "TestGain", "Test Vendor", NODLET_TEST_VST));
    module.showGUI(handleOf(frame));
    auto* window = dynamic_cast<VSTGUIGeneric*>(module.pluginWindow());
    ASSERT_NE(window, nullptr);

    // The menu command is a toggle, and the same event object is used again at the end to switch
    // learning off. ProcessEvent runs the handler before it returns, so the state can be checked
    // at once.
    wxCommandEvent learn(wxEVT_MENU, VSTWindowFrame::LearnId);
    window->GetEventHandler()->ProcessEvent(learn);
    ASSERT_TRUE(window->learn().isLearning());
    EXPECT_TRUE(window->getLearnButton()->isToggled());

    // Learning takes two steps. Moving a parameter, here row 2, makes it the target once a block
    // has run; the next controller that moves is then linked to it, with a tick after each step
    // for the hand-over.
    window->sliderMoved(VSTGUIGeneric::kFirstRowId + 6, 100);
    bench.runBlocks(1);
    Parameter* mix = module.getParameter(2);
    EXPECT_EQ(window->learn().target(), mix);
    tick(module);
    source.handleCCEvents({controlChange(7, 127)});
    tick(module);
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(mix, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(window->getStatusText(), "Mix: " + source.getParameter(7)->getName());
    // A finished link clears the target but not the mode, so that the next parameter can be picked
    // without pressing Learn again.
    EXPECT_EQ(window->learn().target(), nullptr);
    EXPECT_TRUE(window->learn().isLearning());

    // The slider left the parameter at 100 / 255, about 0.39, and controller value 127 came after
    // it. An exact 0 in the plug-in can therefore come only from this second event, through the
    // link.
    source.handleCCEvents({controlChange(7, 0)});
    bench.runBlocks(1);
    EXPECT_EQ(control->params[2], 0.0f) << "the controller drives the plug-in's parameter";

    // The link is held by the pool, which is shared and not part of this test's locals, so it is
    // removed while both of its parameters still exist.
    ParameterPool::instance()->unlinkParameter(mix);
    window->GetEventHandler()->ProcessEvent(learn);
    EXPECT_FALSE(window->learn().isLearning());
    EXPECT_FALSE(window->getLearnButton()->isToggled());
    module.closeGUI();
}

TEST_F(VSTWindowsTest, TestEditorOpensEmbeddedFollowsItsResizeAndSurvivesABadXRequest)
{
    // With this flag set, the window is a VSTGui2 around the plug-in's own editor and not the
    // generic one with sliders. The two sizes differ in both directions, so the resize below
    // cannot pass by chance.
    control->flags |= vst2::effFlagsHasEditor;
    control->editorWidth = 520;
    control->editorHeight = 240;
    control->resizeWidth = 600;
    control->resizeHeight = 300;
    control->badXRequest = true;
    // The counter is not reset between tests, so only its growth counts. Xlib's default handler
    // ends the process on a protocol error, which makes getting past showGUI part of the test.
    const int errorsBefore = X11EditorErrors::loggedErrors();
    LogCapture log;
    // Held by pointer so that the test can destroy the bench, and the module with it, at a chosen
    // moment while the window is still open.
    auto bench = std::make_unique<ModuleBench>();
    NodletVST* module = &bench->load(new NodletVST("4242", "TestEditor", "Test Vendor", NODLET_TEST_VST));
    module->showGUI(handleOf(frame));
    auto* window = dynamic_cast<VSTGui2*>(module->pluginWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));
    EXPECT_EQ(control->editorParent, window->getEditorPanel()->nativeWindowId());
    // The panel lies below both rows (y 50 when they fit in it).
    const int top = window->getEditorPanel()->GetPosition().y;
    EXPECT_GE(top, 50);
    EXPECT_GE(top, window->getModuleBar()->GetRect().GetBottom());
    EXPECT_EQ(window->getEditorPanel()->GetPosition().x, 0);
    EXPECT_EQ(window->getEditorPanel()->GetSize(), wxSize(520, 240));
    EXPECT_EQ(window->GetClientSize(), wxSize(520, top + 240)) << "the client area is the rows and the editor";
    EXPECT_EQ(window->getEditorPanel()->childWindowCount(), 1);
    EXPECT_GT(X11EditorErrors::loggedErrors(), errorsBefore) << "the plug-in's X error is logged, not fatal";

    // The plug-in's request for 600 by 300 is carried out during this tick. An answer of 1 tells
    // it that the host took the size, and the frame grows with the panel while the rows above keep
    // their height.
    tick(*module);
    EXPECT_EQ(control->sizeWindowAnswer, 1);
    EXPECT_EQ(window->getEditorPanel()->GetSize(), wxSize(600, 300));
    EXPECT_EQ(window->GetClientSize(), wxSize(600, top + 300));
    pump(100);
    screenshot(window, "vst2-test-editor");

    // Keys that reach the panel go to the plug-in.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    // wx reports letter keys by their upper-case code, 65 for A. The plug-in is given 97, the
    // lower-case letter, with Shift passed separately as modifier 1.
    down.m_keyCode = 'A';
    down.m_shiftDown = true;
    window->onKey(down);
    EXPECT_EQ(control->lastKeyIndex, 97);
    EXPECT_EQ(control->lastKeyModifier, 1.0f);

    window->Close();
    EXPECT_FALSE(window->IsShown());
    module->showGUI(handleOf(frame));
    // Still one call after closing and showing again: hiding the window leaves the editor open
    // inside it.
    EXPECT_EQ(control->editorOpenCalls, 1);
    EXPECT_TRUE(window->IsShown());

    // Deleting the module with its window open closes the editor first.
    bench.reset();
    // From here on, module and window point to deleted objects; only the control object, which
    // lives in the library, may still be read.
    EXPECT_EQ(control->editorCloseCalls, 1);
    EXPECT_TRUE(control->viewAliveAtClose) << "the editor's parent went before effEditClose";
}

TEST_F(VSTWindowsTest, DebianPluginEditorOpensEmbeddedResizesHidesAndReopens)
{
    if (!std::filesystem::exists(kEqualiser))
        GTEST_SKIP() << kEqualiser << " is not installed (dpf-plugins-vst)";
    ModuleBench bench;
    LogCapture log;
    auto& module = bench.load(new NodletVST("1", "3 Band EQ", "DISTRHO", kEqualiser));
    ASSERT_NE(module.getEffect(), nullptr);
    ASSERT_TRUE(module.hasEditor());
    module.showGUI(handleOf(frame));
    auto* window = dynamic_cast<VSTGui2*>(module.pluginWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(module.isEditorOpen());
    PluginEditorPanel* panel = window->getEditorPanel();
    // The plug-in may create its X11 window late, so the condition itself ticks the module while
    // it waits. Waiting without ticks could starve an editor that does its work in the idle call.
    ASSERT_TRUE(waitUntil([&] {
        tick(module);
        return window->IsShownOnScreen() && panel->childWindowCount() > 0;
    })) << "the plug-in's editor is an X11 child of the panel";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(panel->viewSize(width, height));
    EXPECT_EQ(panel->GetSize(), wxSize(width, height));
    for (int i = 0; i < 10; ++i) {
        tick(module);
        pump(20);
    }
    screenshot(window, "vst2-debian-editor");

    // A size request of the plug-in resizes the panel and the frame.
    NodletVST::hostCallback(module.getEffect(), vst2::audioMasterSizeWindow, width + 40, height + 20, nullptr, 0.0f);
    EXPECT_EQ(panel->GetSize(), wxSize(width + 40, height + 20));
    EXPECT_EQ(window->GetClientSize(), wxSize(width + 40, height + 20 + panel->GetPosition().y));
    tick(module);
    EXPECT_EQ(panel->childWindowCount(), 1);

    // hideGUI and closeGUI differ: after hiding, showGUI returns the same window, while closing
    // also closes the editor. That is why window and panel are not used after closeGUI and the
    // window is fetched again.
    module.hideGUI();
    EXPECT_FALSE(window->IsShown());
    tick(module);
    module.showGUI(handleOf(frame));
    EXPECT_EQ(module.pluginWindow(), window);
    EXPECT_TRUE(window->IsShown());
    module.closeGUI();
    EXPECT_FALSE(module.isEditorOpen());
    module.showGUI(handleOf(frame));
    auto* again = dynamic_cast<VSTGui2*>(module.pluginWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        tick(module);
        return again->getEditorPanel()->childWindowCount() > 0;
    }));
    module.closeGUI();
}

// Debian's dpf-plugins-vst and zam-plugins: editors narrower and wider than
// the tool rows.
TEST_F(VSTWindowsTest, DebianEditorWindowFitsItsEditorAndReopensAtTheSizeItWasSavedWith)
{
    for (const char* path : {kEqualiser, "/usr/lib/vst/ZamEQ2-vst.so"}) {
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << path << " is not installed";
            continue;
        }
        ModuleBench bench;
        auto& module = bench.load(new NodletVST("1", "Editor", "Debian", path));
        NodletRect saved;
        // The first opening supplies the size to compare with, and each later one is checked
        // against the opening before it. A frame that gained or lost a few pixels on every round
        // trip would show up here.
        for (int opening = 0; opening < 3; ++opening) {
            module.showGUI(handleOf(frame));
            auto* window = dynamic_cast<VSTGui2*>(module.pluginWindow());
            ASSERT_NE(window, nullptr);
            PluginEditorPanel* panel = window->getEditorPanel();
            ASSERT_TRUE(waitUntil([&] {
                tick(module);
                return window->IsShownOnScreen() && panel->childWindowCount() > 0;
            }));
            for (int i = 0; i < 5; ++i) {
                tick(module);
                pump(20);
            }
            int width = 0;
            int height = 0;
            ASSERT_TRUE(panel->viewSize(width, height));
            EXPECT_EQ(panel->GetSize(), wxSize(width, height)) << path;
            EXPECT_EQ(window->GetClientSize(), wxSize(width, panel->GetPosition().y + height))
                << path << ": nothing beside or below the editor";
            const NodletRect now = window->getGeometry();
            if (opening > 0) {
                EXPECT_EQ(now.w, saved.w) << path << " opening " << opening;
                EXPECT_EQ(now.h, saved.h) << path << " opening " << opening;
            } else {
                screenshot(window, std::filesystem::path(path).stem().string() + "-editor-window");
            }
            // What saving the patch keeps and opening it gives back.
            saved = now;
            module.closeGUI();
            // Set after closing, so that the next showGUI starts from the saved geometry and not
            // from that of a window still open.
            module.setGUIGeometry(saved);
        }
    }
}

// The pass a plug-in of the vendors that wait for the event loop gets
// before its state: the toolkit's timers and window events run for the
// whole time asked.
TEST_F(VSTWindowsTest, TheEventLoopPassRunsTheToolkitsEventsForTheTimeAsked)
{
    wxTimer timer;
    int fired = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++fired; });
    // A single shot after 50 ms, so the count stays at 1 although the pass lasts five times as
    // long. Timer events are delivered only while an event loop runs, and nothing but the pass
    // runs one here.
    timer.StartOnce(50);
    const auto started = std::chrono::steady_clock::now();
    ToolkitEventLoop::run(0.25);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(fired, 1) << "the timer's event did not run during the pass";
    EXPECT_GE(waited, 0.25);
}

} // namespace
} // namespace tarvik::test

