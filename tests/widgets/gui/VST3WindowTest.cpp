/*
 * Opens the editor window of a VST3 module and checks the view's size and lifetime, the presets,
 * the built-in parameter rows and MIDI learn. A test loads a module into a ModuleBench, opens its
 * window and then moves both along with tick, because changes made by the plug-in or by another
 * thread reach the window in the idle passes. The test plug-in shares a control block with the
 * tests: values set before opening steer its view, and counters tell what the host did. Buttons
 * and menu items are pressed by sending their command ids, where a preset's id is 1000 plus its
 * index.
 */
#include "hosts/plugins/TestVst3Control.h"
#include "hosts/vst3/NodletVST3.h"
#include "hosts/vst3/VST3Format.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDICCSource.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/controls/Choice.h"
#include "widgets/dialogs/TextEntryDialog.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/plugins/common/PluginEditorPanel.h"
#include "widgets/plugins/vst3/VST3GUI.h"

#include <dlfcn.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <memory>

namespace tarvik::test {
namespace {

constexpr const char* kEffectClass = "{4E6F644C-5465-7374-4566-666563743031}";

// RTLD_NODELETE keeps the library in memory even after each user has closed it. The counters can
// therefore still be read after the module has been deleted, as the first test does.
TestVst3Control& vst3Control()
{
    void* handle = dlopen(NODLET_TEST_VST3_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto control = reinterpret_cast<Vst3ControlProc>(dlsym(handle, "nodletTestVst3Control"));
    return *control();
}

// One GUI tick: the module's idle pass (controller values, the view's run
// loop, learn hand-over) and the window's.
void tick(NodletVST3& module)
{
    module.OnIdle(1000.0 / 60.0);
    // The window is looked up after the module's pass and may be null, so tick can also be used
    // while no editor is open.
    if (VST3EditorWindow* window = module.pluginWindow())
        window->OnIdle(1000.0 / 60.0);
}

// Both buttons and menu items are reached this way. ProcessEvent returns after the handlers have
// run, so results can be checked at once. The event carries no event object, which matters where a
// preset's id equals a button's.
void press(VST3GUI* window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    window->GetEventHandler()->ProcessEvent(event);
}

// Resets the plug-in's control block before each test and points HOME at a scratch folder, so that
// files kept under the home folder do not mix with the user's own.
class VST3WindowTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        control = &vst3Control();
        control->reset();
    }
    // The caller passes the new module to a bench, which deletes it along with itself.
    NodletVST3* makeEffect()
    {
        return new NodletVST3(kEffectClass, "Test Effect", "Tarvik Tests", NODLET_TEST_VST3_BUNDLE);
    }
    // Returns null when no editor window came up. The failure is recorded here, but callers still
    // have to assert on the pointer before using it.
    VST3GUI* open(NodletVST3& module)
    {
        module.showGUI(reinterpret_cast<WindowHandle*>(frame));
        auto* window = dynamic_cast<VST3GUI*>(module.pluginWindow());
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));
        }
        return window;
    }
    TestVst3Control* control = nullptr;
    ScratchFolder home;
    // Declared after the folder because it needs the folder's path. Members are destroyed in
    // reverse, so it also goes before the folder does.
    ScopedEnv homeEnv{"HOME", home.path()};
};

TEST_F(VST3WindowTest, TheViewIsAttachedResizedByThePluginAndRemovedBeforeItsWindowGoes)
{
    control->viewWidth = 300;
    control->viewHeight = 120;
    control->resizeWidth = 520;
    control->resizeHeight = 260;
    // Held by pointer so that the test can delete the bench, and the module in it, while the
    // editor window is still open.
    auto bench = std::make_unique<ModuleBench>(44100, 64);
    auto& module = bench->load(makeEffect());
    VST3GUI* window = open(module);
    ASSERT_NE(window, nullptr);
    PluginEditorPanel* host = window->getViewHost();
    // The view has to be given the X11 window of the panel, not of the whole editor window,
    // together with the type name for X11 embedding.
    EXPECT_EQ(control->attachedParent, host->nativeWindowId());
    EXPECT_STREQ(control->attachedType, "X11EmbedWindowID");
    // Below the rows: at y 50, lower when their controls need more, and the
    // frame taller by the same.
    const int top = host->GetPosition().y;
    EXPECT_EQ(host->GetPosition().x, 0);
    EXPECT_GE(top, 50);
    EXPECT_GE(top, window->getModuleBar()->GetRect().GetBottom());
    EXPECT_EQ(host->GetSize(), wxSize(300, 120));
    EXPECT_EQ(window->GetClientSize(), wxSize(300, top + 120)) << "the client area is the rows and the view";
    EXPECT_EQ(host->childWindowCount(), 1);

    // The view asks for a size from its timer, served by the GUI tick.
    ASSERT_TRUE(waitUntil([&] {
        tick(module);
        // 0 is the success result of the VST3 interfaces here, so the wait ends when the host has
        // granted the requested size.
        return control->resizeAnswer == 0;
    }));
    pump(50);
    EXPECT_EQ(host->GetSize(), wxSize(520, 260));
    // The panel's position is read anew, since the rows above may have become lower when the
    // window grew from 300 to 520 wide.
    EXPECT_EQ(window->GetClientSize(), wxSize(520, host->GetPosition().y + 260));
    EXPECT_LT(host->GetPosition().y, top) << "rows that wrapped above the narrow view are one line again";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(host->viewSize(width, height));
    EXPECT_EQ(wxSize(width, height), wxSize(520, 260)) << "the view followed (onSize)";
    EXPECT_TRUE(waitUntil([&] {
        tick(module);
        return control->descriptorCalls > 0;
    })) << "the view's X connection is served from the GUI loop";
    screenshot(window, "vst3-editor-window");

    // The close box: the view goes while its parent window exists, the
    // module forgets the window and "Open UI" is off.
    window->Close();
    // Close takes the view down before it returns, so the counters are read without waiting. The
    // flags were noted by the plug-in at the moment of removal.
    EXPECT_EQ(control->removedCalls, 1);
    EXPECT_TRUE(control->parentAliveAtRemoved);
    EXPECT_TRUE(control->viewAliveAtRemoved);
    EXPECT_EQ(module.getWindow(), nullptr);
    EXPECT_EQ(module.plugView(), nullptr);
    bool openUI = true;
    module.getParameter(Nodlet::ParamOpenUI)->getValue(openUI);
    EXPECT_FALSE(openUI);
    pump(50);

    // Opened again, then the module deleted with the window open.
    control->resizeWidth = 0;
    control->resizeHeight = 0;
    window = open(module);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(control->viewsCreated, 2);
    EXPECT_EQ(window->getViewHost()->GetSize(), wxSize(300, 120));
    // Deleting the module has to close the window by itself, again with the view removed while its
    // parent still exists. The second release shows that no view is leaked.
    bench.reset();
    EXPECT_EQ(control->removedCalls, 2);
    EXPECT_TRUE(control->parentAliveAtRemoved);
    EXPECT_EQ(control->viewsReleased, 2);
    pump(50);
}

TEST_F(VST3WindowTest, PresetsAreChosenFromTheMenuAndAPresetSavedFromTheWindowLoadsBackIdentical)
{
    ModuleBench bench(44100, 64);
    auto& module = bench.load(makeEffect());
    VST3GUI* window = open(module);
    ASSERT_NE(window, nullptr);
    wxMenu* menu = window->getPresetMenu();
    ASSERT_NE(menu, nullptr);
    const auto& names = module.presetMenuNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_TRUE(window->getPresetButton()->IsEnabled());
    EXPECT_EQ(window->presetLabel(), names.at(0));

    // A menu item sets "Preset Number" and the button's label.
    ASSERT_NE(menu->FindItem(1001), nullptr);
    // Id 1001 is 1000 plus index 1, so "Preset Number" becomes 1 and the button shows the second
    // name.
    press(window, 1001);
    int number = -1;
    module.getParameter(Nodlet::ParamPresetNumber)->getValue(number);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(window->presetLabel(), names.at(1));

    // "Save" proposes the shown preset's name; the saved file joins the menu.
    bench.setParameter(0, 0.875);
    bench.runBlocks(1);
    auto saveAs = [&](const std::string& name, const std::string& proposed) {
        // Capturing by reference is enough, because the dialog opens and closes inside the press
        // below, while the arguments of saveAs are still alive.
        onNextDialog([&](wxDialog* opened) {
            auto* dialog = dynamic_cast<TextEntryDialog*>(opened);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetTitle(), "Save VST3 Preset");
            EXPECT_EQ(dialog->textCtrl->GetValue().utf8_string(), proposed);
            screenshot(dialog, "vst3-save-preset-dialog");
            dialog->textCtrl->SetValue(wxString::FromUTF8(name));
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            dialog->GetEventHandler()->ProcessEvent(ok);
        });
        press(window, VST3GUI::SaveId);
    };
    // Taken before saving, because the new preset is appended: with 5 names before, it gets index
    // 5 and the menu id 1005.
    const size_t before = names.size();
    saveAs("Bright", names.at(1));
    ASSERT_EQ(module.presetPaths().size(), 1u);
    const int saved = static_cast<int>(before);
    const std::string path = module.presetPaths().at(saved);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Nothing under the temporary name may stay behind next to the finished file.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    menu = window->getPresetMenu();
    ASSERT_NE(menu->FindItem(saved + 1000), nullptr);
    EXPECT_EQ(window->presetLabel(), "Bright");
    screenshot(window, "vst3-window-after-save");

    // A save that cannot be completed is reported and adds nothing.
    LogCapture log;
    // A folder that is not empty sits under the name of the preset file, and a file cannot take
    // its place, so the save is bound to fail even when the user may write everywhere.
    std::filesystem::create_directories(module.presetFolder(0) + "/Blocked.vstpreset/inside");
    saveAs("Blocked", "Bright");
    EXPECT_TRUE(log.contains("cannot save preset"));
    EXPECT_EQ(module.presetPaths().size(), 1u);
    // This is the id the next entry would have had: 1000 plus the index after the saved preset.
    EXPECT_EQ(window->getPresetMenu()->FindItem(saved + 1001), nullptr);
    EXPECT_EQ(window->presetLabel(), "Bright");

    // The same name again overwrites the file and adds an entry; the menu
    // keeps the name once, at its first index.
    saveAs("Bright", "Bright");
    EXPECT_EQ(module.presetPaths().size(), 2u);
    EXPECT_EQ(window->getPresetMenu()->FindItem(saved + 1001), nullptr);
    ASSERT_NE(window->getPresetMenu()->FindItem(saved + 1000), nullptr);

    // Loaded back, every plug-in parameter is as it was saved.
    bench.setParameter(0, 0.125);
    bench.runBlocks(1);
    tick(module);
    ASSERT_TRUE(module.loadPresetFile(path));
    EXPECT_DOUBLE_EQ(module.getParameter(0)->getNormalizedValue(), 0.875);
}

TEST_F(VST3WindowTest, BuiltInParametersSetFromAnyThreadReachTheRowsOnTheTick)
{
    ModuleBench bench(44100, 64);
    auto& module = bench.load(makeEffect());
    VST3GUI* window = open(module);
    ASSERT_NE(window, nullptr);
    Parameter* mode = module.getParameter(Nodlet::ParamMode);
    Parameter* preset = module.getParameter(Nodlet::ParamPresetNumber);

    // Changes made while the window refreshes are never lost: the last one
    // shows after the next tick.
    std::thread setter([&] {
        for (int i = 0; i < 2000; ++i)
            module.setParameterInt(mode, i % 3);
        // The loop ends on 1999 % 3 = 1, so the final 2 is a real change and a row still showing 1
        // would reveal that it was lost.
        module.setParameterInt(mode, 2);
    });
    for (int i = 0; i < 50; ++i)
        tick(module);
    // After the join no more changes can come, so the single tick that follows has to show the
    // last one.
    setter.join();
    tick(module);
    EXPECT_EQ(window->getModeChoice()->GetSelection(), 2);

    module.setParameterInt(preset, 1);
    tick(module);
    EXPECT_EQ(window->presetLabel(), module.presetMenuNames().at(1));
    // An index with no menu item leaves the label.
    module.setParameterInt(preset, 40);
    tick(module);
    EXPECT_EQ(window->presetLabel(), module.presetMenuNames().at(1));

    // A preset item whose id equals a button's is taken as a preset only.
    auto values = [&] {
        std::vector<double> out;
        for (int id = 0; id < 6; ++id)
            if (Parameter* p = module.getParameter(id))
                out.push_back(p->getNormalizedValue());
        return out;
    };
    const std::vector<double> before = values();
    wxCommandEvent fromMenu(wxEVT_MENU, VST3GUI::RandomId);
    // The event object is what marks the command as coming from the preset menu. The press further
    // down sends the same id without one and is taken as the button.
    fromMenu.SetEventObject(window->getPresetMenu());
    window->GetEventHandler()->ProcessEvent(fromMenu);
    EXPECT_EQ(values(), before);
    press(window, VST3GUI::RandomId);
    EXPECT_NE(values(), before) << "the button itself randomizes";

    // "Mode" chosen in the row reaches the module.
    window->getModeChoice()->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHOICE, VST3GUI::ModeId);
    choice.SetInt(1);
    window->GetEventHandler()->ProcessEvent(choice);
    int value = -1;
    mode->getValue(value);
    EXPECT_EQ(value, 1);
}

// A bare source of controller events: it creates its controller parameters and does no work of its
// own, as the test hands it the events directly.
class Vst3LearnSource : public MIDICCSource {
public:
    Vst3LearnSource()
    {
        setInstanceName("Keys");
        createCCParameters(0);
    }
    void process() override {}
};

TEST_F(VST3WindowTest, MidiLearnLinksAControllerToTheParameterThePluginsEditorMoved)
{
    // Declared before the bench that owns the source, so the group still exists when the source is
    // deleted.
    NodletGroup patch(nullptr);
    auto sourceBench = std::make_unique<ModuleBench>();
    auto& source = sourceBench->load(new Vst3LearnSource);
    source.setParentGroup(&patch);
    ModuleBench bench(44100, 64);
    auto& module = bench.load(makeEffect());
    VST3GUI* window = open(module);
    ASSERT_NE(window, nullptr);

    press(window, VST3GUI::LearnId);
    ASSERT_TRUE(window->learn().isLearning());
    EXPECT_TRUE(window->getLearnButton()->isToggled());

    // The plug-in's editor moves "Cutoff" (id 1): it becomes the target.
    module.handler().performEdit(1, 0.6);
    tick(module);
    // The plug-in's own id 1 is not necessarily the module's id, so it is translated before the
    // lookup.
    Parameter* cutoff = module.getParameter(module.moduleIdOf(1));
    EXPECT_EQ(window->learn().target(), cutoff);
    MIDIEvent cc;
    // Status 0xB0 is a control change on the first MIDI channel; here controller 7 is sent with
    // its highest value, 127.
    cc.status = 0xB0;
    cc.data1 = 7;
    cc.data2 = 127;
    source.handleCCEvents({cc});
    tick(module);
    std::vector<ParameterLink> links;
    ParameterPool::instance()->findLink(cutoff, links);
    ASSERT_EQ(links.size(), 1u);
    // Making the link uses up the target, so a further controller movement is not linked to the
    // same parameter again.
    EXPECT_EQ(window->learn().target(), nullptr);
    EXPECT_TRUE(window->learn().isLearning()) << "learn stays on for the next parameter";

    // The controller now drives the plug-in's parameter.
    cc.data2 = 0;
    source.handleCCEvents({cc});
    // Points from earlier blocks are dropped, so a match below must come from the controller's
    // move to 0, which the plug-in receives as 0.0 in the next block.
    control->pointCount = 0;
    bench.runBlocks(1);
    bool reached = false;
    for (int i = 0; i < control->pointCount; ++i)
        reached = reached || (control->pointIds[i] == 1 && control->pointValues[i] == 0.0);
    EXPECT_TRUE(reached);

    // The pool is shared by the whole process and would keep the link after this test's modules
    // are gone.
    ParameterPool::instance()->unlinkParameter(cutoff);
    press(window, VST3GUI::LearnId);
    EXPECT_FALSE(window->learn().isLearning());
    EXPECT_FALSE(window->getLearnButton()->isToggled());
    // Leaving learn mode also has to take the window's callback off the module.
    EXPECT_EQ(module.parameterUpdateCallback(), nullptr);
}

// Debian's zam-plugins: programs named only by the steps of a
// program-change parameter, no program lists.
TEST_F(VST3WindowTest, DebianPluginsProgramsAreOfferedAndTheCurrentOneIsShown)
{
    constexpr const char* kEqualiser = "/usr/lib/vst3/ZamEQ2.vst3";
    // The plug-in comes from a system package, so a machine without it skips the test instead of
    // failing it.
    if (!std::filesystem::exists(kEqualiser))
        GTEST_SKIP() << kEqualiser << " is not installed (zam-plugins)";
    const VST3Format::ProbeOutcome probe = VST3Format::probeInProcess(kEqualiser);
    ASSERT_TRUE(probe.ok) << probe.problem;
    ASSERT_FALSE(probe.records.empty());
    // Refers into the probe result, which has to stay alive until the module has been created from
    // it.
    const VST3ClassRecord& r = probe.records[0];
    ModuleBench bench(48000, 64);
    auto& module = bench.load(new NodletVST3(r.classId, r.name, r.vendor, kEqualiser));
    const auto names = module.presetMenuNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.at(0), "Zero");
    EXPECT_EQ(names.at(1), "CarvedBass");

    VST3GUI* window = open(module);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->getPresetButton()->IsEnabled());
    EXPECT_EQ(window->presetLabel(), "Zero");
    EXPECT_EQ(window->GetClientSize().x, window->getViewHost()->GetSize().x) << "the frame fits the editor";
    // GetBottom is the last row inside the view, hence the 1: a view at y 50 that is 200 high ends
    // at row 249, and the client area is 250 high.
    EXPECT_EQ(window->GetClientSize().y, window->getViewHost()->GetRect().GetBottom() + 1);
    press(window, 1001);
    EXPECT_EQ(window->presetLabel(), "CarvedBass");
    // Several rounds of ticks and event handling give the plug-in's editor time to draw before the
    // picture is taken.
    for (int i = 0; i < 10; ++i) {
        tick(module);
        pump(20);
    }
    screenshot(window, "vst3-debian-presets");

    // Opened again, the window shows the program the module is on.
    window->Close();
    pump(50);
    window = open(module);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->presetLabel(), "CarvedBass");
    module.closeGUI();
}

} // namespace
} // namespace tarvik::test
