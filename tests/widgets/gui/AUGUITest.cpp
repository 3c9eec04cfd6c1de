/*
 * Drives the AUGUI window of a hosted audio unit from opening to closing, on an X11 display. A
 * test loads a test unit into the bench, opens the window through its module, and sends menu and
 * button commands as events. Results are read from the window, from the module's parameters and
 * from the counters the test unit keeps. Parameter changes made outside the window's own commands
 * are picked up on an OnIdle() pass, so the tests run one before they look. Each test ends by
 * closing its window or by destroying the bench that owns the module.
 */
#include "hosts/au/AUTestSupport.h"
#include "model/groups/NodletGroup.h"
#include "model/midi/MIDICCSource.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/au/PAUEventListener.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PPullUpButton.h"
#include "widgets/buttons/PToggleButton.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/Slider.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/plugins/au/AUGUI.h"
#include "widgets/plugins/common/PluginEditorPanel.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <thread>

// Last: the X headers' macros stay out of the headers above.
#include <gdk/gdkx.h>

namespace tarvik::test {
namespace {

// The cast changes only the pointer's type. What showGUI() receives is still the address of a
// wxWindow.
WindowHandle* handleOf(wxWindow* window)
{
    return reinterpret_cast<WindowHandle*>(window);
}

// Chooses a preset menu item as the menu would: the command reaches the
// preset row.
void choose(AUGUI& window, int id)
{
    // Item ids are 1000 plus the preset's number. ProcessEvent() runs the handlers before it
    // returns, so callers can check the selection right after choose().
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window.getPresetMenu());
    window.getPresetButton()->GetParent()->GetEventHandler()->ProcessEvent(event);
}

// Sends a button's command id straight to the window's handler. Nothing here looks at whether the
// button is enabled or moves a toggle, so tests check or set that themselves.
void press(AUGUI& window, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    window.GetEventHandler()->ProcessEvent(event);
}

// Fixture that gives each test a fresh bench and a reset test unit control. The control comes by
// reference from testUnitControl() and is not owned here, so without the reset, counts such as
// viewOpens could carry over from one test to the next.
class AUGUITest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        useTestUnitFolders();
        control = &testUnitControl();
        control->reset();
    }
    void TearDown() override
    {
        // The panels are static, and the lambdas a test installs refer to its local variables.
        // Clearing them here, which also happens after a failed ASSERT, keeps a later test from
        // calling into variables that are gone.
        AUGUI::setPresetPanels(nullptr, nullptr);
        GuiTest::TearDown();
    }
    // Opens the module's window and waits until it is on screen, because positions and sizes are
    // compared afterwards. Returns null when the module has no AUGUI window, so callers assert on
    // the result first. A window that never appears is recorded as a failure but still returned.
    AUGUI* open(NodletAU& module)
    {
        module.showGUI(handleOf(frame));
        auto* window = dynamic_cast<AUGUI*>(module.getAUWindow());
        if (window) {
            EXPECT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); }));
        }
        return window;
    }
    static int presetNumber(NodletAU& module)
    {
        // -1 matches no preset number, so a value that was never written shows up in the
        // comparison.
        int value = -1;
        module.getParameter(Nodlet::ParamPresetNumber)->getValue(value);
        return value;
    }
    LogCapture log;
    // Held by pointer so that a test can delete the module early with bench.reset(). Being
    // declared after log, it is destroyed before it, and messages from the module's end can still
    // be captured.
    std::unique_ptr<ModuleBench> bench = std::make_unique<ModuleBench>(44100, 64);
    TestUnitControl* control = nullptr;
};

TEST_F(AUGUITest, GenericViewPresetMenuGeometryAndClose)
{
    NodletAU& module = bench->load(makeUnitModule(au::kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    // Remembered where no display is: centred, its top edge not above 50.
    module.setGUIGeometry({-9000, -9000, 0, 0});
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->GetPosition().y, 50);
    EXPECT_GE(window->GetPosition().x, 0);
    EXPECT_FALSE(window->showsOwnView());
    ASSERT_NE(window->getGenericView(), nullptr);
    const int top = window->viewTop();
    EXPECT_GE(top, 50);
    EXPECT_EQ(window->getViewPanel()->GetPosition(), wxPoint(0, top));
    // The client area is exactly the rows above the view plus the view itself, with nothing cut
    // off and no gap below.
    EXPECT_EQ(window->GetClientSize().y, top + window->getViewPanel()->GetSize().y);
    pump(50);
    screenshot(window, "au-generic-window");

    // A value set from outside the window (a link, OSC) reaches its control
    // on the next ticks.
    auto* slider = dynamic_cast<Slider*>(window->getGenericView()->controlOf(0));
    ASSERT_NE(slider, nullptr);
    const int before = slider->GetValue();
    Parameter* volume = module.getParameter(0);
    volume->setValue(0.95);
    // setValue() is followed by an explicit announcement, then by the module's idle pass and the
    // window's, in that order. The slider is read only after both.
    module.fireParameterUpdate(volume, true);
    module.OnIdle(16.0);
    window->OnIdle(16.0);
    EXPECT_GT(slider->GetValue(), before);

    // Factory presets Init, Bright, Dark and the "User" slot, in byte order.
    wxMenu* menu = window->getPresetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    // The ids keep the unit's own order (Init 0, Bright 1, Dark 2, User 3) while the positions
    // follow the names, so the first item has id 1001, not 1000.
    const std::pair<int, const char*> items[] = {{1001, "Bright"}, {1002, "Dark"}, {1000, "Init"}, {1003, "User"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->FindItemByPosition(i)->GetId(), items[i].first);
        EXPECT_EQ(menu->FindItemByPosition(i)->GetItemLabel(), items[i].second);
    }
    EXPECT_TRUE(window->getPresetButton()->IsEnabled());
    EXPECT_EQ(window->presetLabel(), "Init");
    // Load and Rename work on the "User" slot, so they are off while a factory preset is selected.
    // Save stays on for both.
    EXPECT_FALSE(window->getLoadButton()->IsEnabled());
    EXPECT_FALSE(window->getPresetRenameButton()->IsEnabled());

    choose(*window, 1003);
    EXPECT_EQ(presetNumber(module), 3);
    EXPECT_EQ(window->presetLabel(), "User");
    EXPECT_TRUE(window->getLoadButton()->IsEnabled());
    EXPECT_TRUE(window->getPresetRenameButton()->IsEnabled());
    choose(*window, 1001);
    EXPECT_EQ(presetNumber(module), 1);
    EXPECT_EQ(module.getCurrentPresetNumber(), 1) << "the unit took the preset";
    EXPECT_EQ(window->presetLabel(), "Bright");
    EXPECT_FALSE(window->getLoadButton()->IsEnabled());
    EXPECT_TRUE(window->getSaveButton()->IsEnabled());

    // A preset change reported while another thread holds "NAUG2" still
    // reaches the button on the next tick.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The thread reports through held that it has the lock and keeps it until release is set. It
    // must unlock by itself, since a lock belongs to the thread that took it.
    std::thread holder([&] {
        window->changedIds().lock().lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        window->changedIds().lock().unlock();
    });
    while (!held)
        std::this_thread::yield();
    module.getParameter(Nodlet::ParamPresetNumber)->setValue(2);
    window->queueParameterChange(Nodlet::ParamPresetNumber);
    // Runs while the other thread still has the lock. If OnIdle() waited for it, release would
    // never be set and the test would hang here.
    window->OnIdle(16.0);
    release = true;
    holder.join();
    EXPECT_EQ(window->presetLabel(), "Dark");
    EXPECT_FALSE(window->getLoadButton()->IsEnabled());

    struct Case {
        NodletRect rect;
        bool taken;
    };
    // A rectangle is taken when its top is at least 20, its width and height are not both 0, and
    // it lies on a display. 19.5 just fails and 20 just passes; 0 by 10 is enough, 0 by 0 is not.
    const Case cases[] = {
        {{100, 19.5f, 300, 200}, false},
        {{100, 20, 300, 200}, true},
        {{100, 60, 0, 0}, false},
        {{100, 60, 0, 10}, true},
        {{-5000, 60, 300, 200}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->setGeometry(c.rect), c.taken) << c.rect.x << "," << c.rect.y << " " << c.rect.w;
    ASSERT_TRUE(window->setGeometry({120, 80, 640, 400}));
    pump(50);
    EXPECT_EQ(window->GetPosition(), wxPoint(120, 80));
    // The patch saves this window's place and visibility.
    ASSERT_EQ(module.getGUI(), static_cast<NodletGUI*>(window));
    EXPECT_TRUE(module.getGUI()->isShown());
    EXPECT_EQ(module.getGUI()->getGeometry().x, 120.0f);

    // Close() detaches the window from the module before it returns, so everything below is read
    // from the module. Only the place is remembered: x stays 120 while width and height come back
    // as 0.
    window->Close();
    EXPECT_EQ(module.getAUWindow(), nullptr);
    bool openUI = true;
    module.getParameter(Nodlet::ParamOpenUI)->getValue(openUI);
    EXPECT_FALSE(openUI);
    const NodletRect last = module.getGUIGeometry();
    EXPECT_EQ(last.x, 120.0f);
    EXPECT_EQ(last.w, 0.0f);
    EXPECT_EQ(last.h, 0.0f);
    // wxWidgets deletes a destroyed frame later, from the event loop. Pumping gives it the chance
    // before the test returns.
    pump(20);
}

TEST_F(AUGUITest, OwnViewIsEmbeddedFollowedOnResizeAndClosedWithTheWindow)
{
    // Set before the window opens, because the unit's view opens with this size; the panel and the
    // frame below are measured against it.
    control->viewWidth = 400;
    control->viewHeight = 300;
    NodletAU& module = bench->load(makeUnitModule(au::kTypeEffect, "tgan", 2, 2, "Gain"));
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->showsOwnView());
    EXPECT_EQ(window->getGenericView(), nullptr);
    auto* panel = dynamic_cast<PluginEditorPanel*>(window->getViewPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(control->viewOpens, 1);
    // The unit must receive the panel's native X window as parent, or its view would not appear
    // inside this frame.
    EXPECT_EQ(control->viewParent, panel->nativeWindowId());
    EXPECT_EQ(panel->GetSize(), wxSize(400, 300));
    // Below both rows: y 50 when they fit there, lower by what they need
    // more.
    const int viewTop = window->viewTop();
    EXPECT_GE(viewTop, 50);
    EXPECT_EQ(panel->GetPosition(), wxPoint(0, viewTop));
    EXPECT_EQ(window->GetClientSize(), wxSize(400, viewTop + 300)) << "the client area fits the view";
    // A unit without presets of its own has the "User" slot alone.
    ASSERT_EQ(window->getPresetMenu()->GetMenuItemCount(), 1u);
    EXPECT_EQ(window->presetLabel(), "User");
    EXPECT_TRUE(window->getLoadButton()->IsEnabled());

    // The unit's view grows (and moves) by itself: the frame follows on the
    // next tick with its top edge where it was.
    ASSERT_TRUE(window->setGeometry({150, 90, 400, static_cast<float>(window->GetSize().y)}));
    pump(50);
    const int top = window->GetPosition().y;
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    // Resizes the unit's window directly through Xlib, without telling AUGUI, so the window has to
    // notice by itself. XSync() waits until the server has handled the request; without it
    // OnIdle() could still find the old size.
    XMoveResizeWindow(display, static_cast<Window>(control->viewWindow), 5, 7, 600, 450);
    XSync(display, False);
    window->OnIdle(16.0);
    pump(50);
    EXPECT_EQ(window->GetClientSize(), wxSize(600, window->viewTop() + 450));
    EXPECT_EQ(window->GetPosition().y, top);
    EXPECT_EQ(panel->GetSize(), wxSize(600, 450));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, static_cast<Window>(control->viewWindow), &attributes));
    // The view asked for position 5, 7 but is put back to the panel's corner. Only its new size is
    // kept.
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    pump(100);
    screenshot(window, "au-own-view-window");

    window->Close();
    EXPECT_EQ(control->viewCloses, 1) << "the unit closes its view while the panel still exists";
    EXPECT_EQ(control->viewWindow, 0u);
    EXPECT_EQ(module.getAUWindow(), nullptr);
    pump(20);

    // Deleting the module with its window open closes the view first.
    window = open(module);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(control->viewOpens, 2);
    // Deletes the module, so the module reference and the window pointer must not be used after
    // this. The control is separate and still holds the counts.
    bench.reset();
    EXPECT_EQ(control->viewCloses, 2);
    pump(20);
}

TEST_F(AUGUITest, PresetSavedFromTheWindowJoinsTheMenuAndLoadsBack)
{
    ScratchFolder scratch;
    NodletAU& module = bench->load(makeUnitModule(au::kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    PAUUnit* unit = module.getUnit();
    // 0.7 marks the state that goes into the file. The volume is set to 0.1 before loading, so
    // getting 0.7 back proves that the file was read.
    ASSERT_EQ(unit->setParameter(0, au::kScopeGlobal, 0, 0.7f, 0), 0);

    std::string savedTo;
    std::string proposed;
    // Replaces the file dialogs, the loading one first and the saving one second. Each puts its
    // path into chosen and returns true for a confirmed choice; when saving, chosen arrives
    // holding the proposed name.
    AUGUI::setPresetPanels(
        [&](const std::string&, std::string& chosen) {
            // Read at the time of the call, so changing savedTo later redirects the next load.
            chosen = savedTo;
            return true;
        },
        [&](const std::string& folder, std::string& chosen) {
            proposed = chosen;
            // Typed without the extension.
            chosen = folder + "/Warm";
            savedTo = folder + "/Warm.aupreset";
            return true;
        });
    press(*window, AUGUI::SaveId);
    EXPECT_EQ(proposed, "Init.aupreset");
    // The panel answered "/Warm", so a file under this path shows that the window added the
    // extension.
    ASSERT_TRUE(std::filesystem::exists(savedTo)) << savedTo;
    // The menu holds the file at once; the button follows "Preset Number"
    // on the next tick.
    wxMenu* menu = window->getPresetMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 5u);
    // The inner FindItem() turns the label into an id and the outer one turns the id into an item,
    // which is null when the label is missing.
    EXPECT_NE(menu->FindItem(menu->FindItem("Warm")), nullptr);
    window->OnIdle(16.0);
    EXPECT_EQ(window->presetLabel(), "Warm");
    EXPECT_EQ(presetNumber(module), menu->FindItem("Warm") - 1000);

    ASSERT_EQ(unit->setParameter(0, au::kScopeGlobal, 0, 0.1f, 0), 0);
    // The "User" slot is the last path. The saved file has moved it from 3 to 4, so its number is
    // computed rather than fixed.
    const int user = static_cast<int>(window->getPresetPaths().size()) - 1;
    choose(*window, 1000 + user);
    ASSERT_TRUE(window->getLoadButton()->IsEnabled());
    press(*window, AUGUI::LoadId);
    float volume = 0.0f;
    ASSERT_EQ(unit->getParameter(0, au::kScopeGlobal, 0, &volume), 0);
    EXPECT_FLOAT_EQ(volume, 0.7f);
    // The "User" slot is selected now, and it shows the name of the file loaded into it.
    EXPECT_EQ(window->presetLabel(), "Warm");
    EXPECT_FALSE(log.contains("Error with CustomRestoreAUPresetFile"));

    // A file that is no preset: the error line, the label stays.
    const std::string bad = scratch / "bad.aupreset";
    { std::ofstream(bad) << "not a property list"; }
    savedTo = bad;
    press(*window, AUGUI::LoadId);
    EXPECT_TRUE(log.contains("Error with CustomRestoreAUPresetFile: "));
    EXPECT_EQ(window->presetLabel(), "Warm");

    // Renaming names the "User" slot.
    std::string offered;
    // Registered before the press, because the dialog appears during it. The handler ends the
    // dialog with Return, and offered is filled by the time press() comes back.
    onNextDialog([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<RenameDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->textCtrl->GetValue().utf8_string();
        dialog->textCtrl->SelectAll();
        type(dialog->textCtrl, "Mine");
        key(dialog->textCtrl, WXK_RETURN);
    });
    press(*window, AUGUI::PresetRenameId);
    EXPECT_EQ(offered, "Warm");
    EXPECT_EQ(window->presetLabel(), "Mine");
    EXPECT_EQ(module.getParameter(Nodlet::ParamPresetNumber)->getChoices().back(), "Mine");
    window->Close();
    pump(20);
}

// The toolkit's own save panel (no test panel installed) is titled with the
// unit's name; a component name that gives no unit name leaves it untitled.
TEST_F(AUGUITest, SavePanelIsTitledWithTheUnitsName)
{
    NodletAU& module = bench->load(makeUnitModule(au::kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    std::string unit;
    ASSERT_EQ(PgetAUNames(module.getComponent(), &unit, nullptr), 0);
    ASSERT_FALSE(unit.empty());

    // Catches the file dialog before it appears: an id returned from Enter() becomes the result of
    // ShowModal(), and the dialog is never shown. Cancel also means that no file is written.
    struct Catch : wxModalDialogHook {
        int Enter(wxDialog* dialog) override
        {
            if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
                titles.push_back(files->GetMessage().utf8_string());
                style = files->GetWindowStyle();
            }
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
        std::vector<std::string> titles;
        long style = 0;
    } hook;
    // Registered only around the press, so that no other dialog is caught and the hook is out of
    // use before it goes out of scope.
    hook.Register();
    press(*window, AUGUI::SaveId);
    hook.Unregister();
    ASSERT_EQ(hook.titles.size(), 1u);
    EXPECT_EQ(hook.titles[0], "Save preset file for " + unit);
    EXPECT_TRUE(hook.style & wxFD_SAVE);

    PAUComponent noColon;
    noColon.name = "Maker Unit";
    // The unit's name is what follows the colon, without its leading blanks. With no colon there
    // is no name, and the title is empty.
    EXPECT_EQ(AUGUI::savePanelTitle(&noColon), wxEmptyString);
    noColon.name = "Maker:  Unit Two";
    EXPECT_EQ(AUGUI::savePanelTitle(&noColon), "Save preset file for Unit Two");
    window->Close();
    pump(20);
}

TEST_F(AUGUITest, PresetFoldersBecomeSubmenusWhoseItemsSelect)
{
    NodletAU& module = bench->load(makeUnitModule(au::kTypeMusicDevice, "tsyn", 0, 2, "Synth"));
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    // Slashes split a path into folders, and a leading slash adds no level: "/Pads/&Warm" and
    // "Drums/Kick" both lie one folder deep. Two presets share "Pads", so four paths give three
    // top items.
    window->presetsChanged({{0, "/Pads/&Warm"}, {1, "/Pads/Soft/Dark"}, {2, "Drums/Kick"}, {3, "User"}});
    wxMenu* menu = window->getPresetMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    wxMenuItem* pads = menu->FindItemByPosition(0);
    ASSERT_TRUE(pads->IsSubMenu());
    EXPECT_EQ(pads->GetItemLabel(), "Pads");
    wxMenu* padsMenu = pads->GetSubMenu();
    ASSERT_EQ(padsMenu->GetMenuItemCount(), 2u);
    // '&' sorts before 'S'.
    EXPECT_EQ(padsMenu->FindItemByPosition(0)->GetId(), 1000);
    // A single '&' in a wxWidgets menu label marks a shortcut letter, so the label doubles it. The
    // button's label keeps the plain name, as checked below.
    EXPECT_EQ(padsMenu->FindItemByPosition(0)->GetItemLabel(), "&&Warm");
    EXPECT_TRUE(padsMenu->FindItemByPosition(1)->IsSubMenu());
    EXPECT_EQ(padsMenu->FindItemByPosition(1)->GetSubMenu()->FindItemByPosition(0)->GetId(), 1001);
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(), "Drums");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetSubMenu()->FindItemByPosition(0)->GetId(), 1002);
    EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), 1003);

    // An item deep in a submenu selects like any other.
    choose(*window, 1000);
    EXPECT_EQ(presetNumber(module), 0);
    EXPECT_EQ(window->presetLabel(), "&Warm");
    window->selectPreset(1);
    EXPECT_EQ(window->presetLabel(), "Dark");
    EXPECT_FALSE(window->getLoadButton()->IsEnabled());
    window->selectPreset(3);
    EXPECT_EQ(window->presetLabel(), "User");
    EXPECT_TRUE(window->getLoadButton()->IsEnabled());
    window->Close();
    pump(20);
}

// A sync source that is only an id and a name. The manager is given its address, so an instance
// has to be removed there before it goes out of scope.
class ClockSource : public SyncSource {
public:
    ClockSource(std::string uid, const std::string& name) : uid_(std::move(uid)) { setName(name); }
    std::string getSourceUID() const override { return uid_; }

private:
    std::string uid_;
};

TEST_F(AUGUITest, SyncListFollowsTheInstancesSources)
{
    ClockSource a("UID_a", "Clock A");
    ClockSource b("UID_b", "Clock B");
    SyncSourceManager& sources = bench->context().syncSources;
    sources.addSource(&a);
    sources.addSource(&b);
    NodletAU& module = bench->load(makeUnitModule(au::kTypeEffect, "tgan", 2, 2, "Gain"));
    module.setSyncSource(&a);
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    Choice* sync = window->getSyncChoice();
    // "None" is item 0, so sources start at 1: Clock A is 1 and Clock B is 2.
    ASSERT_EQ(sync->GetCount(), 3u);
    EXPECT_EQ(sync->GetString(1), "Clock A");
    EXPECT_EQ(sync->GetSelection(), 1) << "the source the module follows";
    EXPECT_TRUE(sync->IsShown());

    window->nameChanged(&a, "Clock A", "Beat");
    EXPECT_EQ(sync->GetString(1), "Beat");
    // Another source goes: its item too, and the list shows "None".
    sources.removeSource(&b);
    EXPECT_EQ(sync->GetCount(), 2u);
    EXPECT_EQ(sync->GetSelection(), 0);
    ClockSource c("UID_c", "Clock C");
    sources.addSource(&c);
    ASSERT_EQ(sync->GetCount(), 3u);
    EXPECT_EQ(sync->GetString(2), "Clock C");

    // "Sync Source" changes select the module's source again.
    module.setSyncSource(&c);
    // The test queues the parameter's id itself, and the list is updated on the idle pass. The new
    // source is item 2, after "None" and "Beat".
    window->queueParameterChange(Nodlet::ParamSyncSource);
    window->OnIdle(16.0);
    EXPECT_EQ(sync->GetSelection(), 2);
    window->Close();
    pump(20);
    // The sources are local and end before the fixture's bench does, so the module and the manager
    // must let go of them first.
    module.setSyncSource(nullptr);
    sources.removeSource(&a);
    sources.removeSource(&c);
}

// A MIDI source that can be learned from: it has a name and CC parameters. process() is empty
// because the test sends no MIDI through it.
class LearnSource : public MIDICCSource {
public:
    LearnSource()
    {
        setInstanceName("Keys");
        createCCParameters(0);
    }
    void process() override {}
};

TEST_F(AUGUITest, MidiLearnWithoutASourceSaysSoAndStaysOff)
{
    NodletAU& module = bench->load(makeUnitModule(au::kTypeEffect, "tgan", 2, 2, "Gain"));
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);
    ShownTexts messages;
    // Collects the message instead of showing it. The earlier messenger is restored right after
    // the press, since messages is a local object.
    UserMessenger* before = UserMessenger::installed();
    UserMessenger::install(&messages);
    // As a click does: the button goes down, then its command comes.
    window->getLearnButton()->toggle();
    ASSERT_TRUE(window->getLearnButton()->isToggled());
    press(*window, AUGUI::LearnId);
    UserMessenger::install(before);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "You need at least a MIDI input in the patchbay\n to control a parameter from a MIDI controller");
    EXPECT_FALSE(window->learn().isLearning());
    // The click had already pushed the button down, so a refused start has to release it again.
    EXPECT_FALSE(window->getLearnButton()->isToggled());
    EXPECT_EQ(module.getLearnCallback(), nullptr);
    window->Close();
    pump(20);
}

TEST_F(AUGUITest, MidiLearnTakesTheParameterTheUnitReports)
{
    // Declared before both benches so that it outlives them: the source keeps it as its parent
    // group.
    NodletGroup patch(nullptr);
    // The source gets a bench of its own, so it stays alive when the unit's bench is deleted
    // during learning.
    auto sourceBench = std::make_unique<ModuleBench>();
    auto& source = sourceBench->load(new LearnSource);
    source.setParentGroup(&patch);
    NodletAU& module = bench->load(makeUnitModule(au::kTypeEffect, "tgan", 2, 2, "Gain"));
    AUGUI* window = open(module);
    ASSERT_NE(window, nullptr);

    window->learnFrom(&source, 0);
    ASSERT_TRUE(window->learn().isLearning());
    EXPECT_TRUE(window->getLearnButton()->isToggled());
    // While learning, the window is the module's callback, which is how it hears which parameter
    // the unit changed.
    EXPECT_EQ(module.getLearnCallback(), window);
    // The unit's own change of "Gain" (reported on the idle pass).
    PAUParameterAddress address;
    // Only the unit is filled in. The other fields keep their defaults, which here lead to
    // parameter 0, "Gain".
    address.unit = module.getUnit();
    ASSERT_EQ(PAUEvents::parameterSet(nullptr, nullptr, address, 1.5f, 0), 0);
    // The change was made on the unit's side, not through the module's Parameter. This call passes
    // it on, and the target is known only afterwards.
    module.deliverUnitEvents();
    Parameter* gain = module.getParameter(0);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(window->learn().target(), gain);
    EXPECT_EQ(window->statusText(), gain->getName());
    EXPECT_EQ(window->getLearnButton()->GetToolTipText().utf8_string(), gain->getName());

    // The same command that starts learning ends it when learning is under way, and the module's
    // callback is cleared with it.
    press(*window, AUGUI::LearnId);
    EXPECT_FALSE(window->learn().isLearning());
    EXPECT_FALSE(window->getLearnButton()->isToggled());
    EXPECT_EQ(module.getLearnCallback(), nullptr);

    // Deleting a module learning with its generic view open.
    window->learnFrom(&source, 0);
    // The module goes while the window is still its learn callback and the source still exists.
    // The source's bench is deleted last, after the event loop has run.
    bench.reset();
    pump(20);
    sourceBench.reset();
}

} // namespace
} // namespace tarvik::test
