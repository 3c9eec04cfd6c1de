/*
 * Drives MainWindowCommands with command ids and real key presses, and checks the effect on the
 * patch, the undo history, the clipboard, the settings and the windows. command() gives a menu
 * event straight to the frame, while key() types at a control and so also covers focus and the key
 * table. Both routes end in the handlers that bindTo() attaches, which work on the objects
 * gathered in parts; edits become steps in the instance's history, where the tests count and undo
 * them. Typed keys take effect through the event loop, so their results are awaited, whereas a
 * sent command can be checked on return.
 */
#include "app/mainwindow/MainWindowCommands.h"
#include "app/mainwindow/MainWindowParts.h"
#include "app/menus/CommandManager.h"
#include "app/menus/MenuBar.h"
#include "document/DocumentTestSupport.h"
#include "document/NodletDocument.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/groups/GroupSelectionCommand.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "model/groups/NodletGroup.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"
#include "editor/support/EditedInstance.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>

namespace tarvik {
namespace {

// The commands bound to a frame with the menu bar and the key table over a
// real canvas, instance and undo history, as the main window has them.
class MainWindowCommandsTest : public test::GuiTest {
protected:
    // The order follows the dependencies: the instance brings the document and the history, the
    // menu bar takes the history's command processor, and the commands take the frame, canvas and
    // history through parts.
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        Clipboard::install(nullptr);
        // The call also fills in document, which this fixture borrows and does not delete.
        instance = test::makeEditedInstance(document, folder, 64);
        ASSERT_NE(document->getRoot(), nullptr);
        history = EditHistory::of(instance.get());

        MenuBarOptions options;
        options.commandProcessor = &history->processor();
        wxMenuItem* paste = nullptr;
        frame->SetMenuBar(MenuBar::build(options, paste));
        frame->SetClientSize(900, 600);
        canvas = new Patchbay(instance.get(), document->getRoot(), frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        // The text control shares the frame with the canvas, so a test can move the focus to
        // something that has its own use for Backspace, Home or Ctrl+Z.
        text = new wxTextCtrl(frame, wxID_ANY, "abc");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(text, 0, wxEXPAND);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        instance->setCanvas(canvas);

        parts.frame = frame;
        parts.instance = instance.get();
        parts.canvas = canvas;
        parts.history = history;
        commands = std::make_unique<MainWindowCommands>(parts);
        commands->bindTo(*frame);
        frame->SetAcceleratorTable(CommandManager::instance()->getAcceleratorTable());
        // The tests start once the canvas has drawn a frame; before that a key or click could
        // arrive at a window that is not up yet.
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    }
    void TearDown() override
    {
        // The instance has to forget the canvas before the canvas is destroyed. The commands are
        // released after the base class has taken down its window, since the frame's events are
        // bound to them, and the instance they work on goes after that.
        instance->setCanvas(nullptr);
        canvas->Destroy();
        pump(20);
        GuiTest::TearDown();
        commands.reset();
        instance.reset();
        CommandManager::destroy();
        HostGUITimer::destroy();
    }

    // Finds the new module as the one in the root group that made does not list yet: with two
    // modules listed and three in the group, the third is returned. Deleting a module does not
    // take it out of made, so a test that empties the patch and adds again should clear the list;
    // a new module at a reused address would otherwise count as known and the result would be
    // null.
    Nodlet* add(float x, float y)
    {
        const size_t before = document->getRoot()->getChildMap().size();
        EXPECT_TRUE(canvas->createNodletAt("com.tarvik.Gain", x, y, "test", true));
        for (const auto& [uid, module] : document->getRoot()->getChildMap())
            if (std::none_of(made.begin(), made.end(), [&](Nodlet* m) { return m == module; })) {
                made.push_back(module);
                EXPECT_EQ(document->getRoot()->getChildMap().size(), before + 1);
                return module;
            }
        return nullptr;
    }
    // Marks the bodies directly in the scene instead of going through a click or a command. A test
    // that looks at the edit items afterwards therefore calls updateEditMenus() itself. The
    // pointers are just compared, so a module without a body in the scene is passed over.
    void select(const std::vector<Nodlet*>& modules)
    {
        canvas->getScene()->deselectAll();
        for (GLObject* child : canvas->getScene()->getChildren())
            if (auto* body = dynamic_cast<Body*>(child))
                if (std::find(modules.begin(), modules.end(), body->module) != modules.end())
                    body->setSelected(true);
    }
    size_t moduleCount() const { return document->getRoot()->getChildMap().size(); }
    // The modules not in the list, with their places.
    std::vector<NodletRect> newPlaces(const std::vector<Nodlet*>& known)
    {
        std::vector<NodletRect> out;
        for (const auto& [uid, module] : document->getRoot()->getChildMap())
            if (std::find(known.begin(), known.end(), module) == known.end())
                out.push_back(module->getGeometry(0));
        // The child map is ordered by uid, which says nothing about place. Sorting by x puts
        // pastes that step to the right in the order they were made.
        std::sort(out.begin(), out.end(), [](const NodletRect& a, const NodletRect& b) { return a.x < b.x; });
        return out;
    }
    // ProcessEvent runs the handlers before it returns, so callers need no wait for the command
    // itself.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<Nodlet*> allModules()
    {
        std::vector<Nodlet*> out;
        for (const auto& [uid, module] : document->getRoot()->getChildMap())
            out.push_back(module);
        return out;
    }

    test::ScratchFolder folder;
    test::MessageRecorder messages;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    EditHistory* history = nullptr;
    Patchbay* canvas = nullptr;
    wxTextCtrl* text = nullptr;
    // The commands use this very object and not a copy: tests set parentButton, palette and
    // showAbout after the commands were made, and read ghostMode and windowAlpha back from it.
    // Declared before commands, it also outlives them.
    MainWindowParts parts;
    std::unique_ptr<MainWindowCommands> commands;
    // Modules handed out by add(), not owned; entries can outlast the modules they point to.
    std::vector<Nodlet*> made;
};

TEST_F(MainWindowCommandsTest, KeysReachTheSceneThroughTheKeyTable)
{
    test::LogCapture quiet;
    Nodlet* a = add(200, 200);
    Nodlet* b = add(400, 250);
    Nodlet* c = add(600, 300);
    ASSERT_TRUE(a && b && c);
    Scene* scene = canvas->getScene();

    key(canvas, 'A', wxMOD_CONTROL);  // 1035: key 65 with the Command bit
    ASSERT_TRUE(waitUntil([&] { return scene->selectedBodyCount() == 3; }));
    key(canvas, WXK_ESCAPE);
    ASSERT_TRUE(waitUntil([&] { return scene->selectedBodyCount() == 0; }));

    // Delete and Backspace both delete; Ctrl+Z and Ctrl+Shift+Z undo and redo.
    select({a});
    key(canvas, WXK_DELETE);
    ASSERT_TRUE(waitUntil([&] { return moduleCount() == 2; }));
    key(canvas, 'Z', wxMOD_CONTROL);
    ASSERT_TRUE(waitUntil([&] { return moduleCount() == 3; }));
    key(canvas, 'Z', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(waitUntil([&] { return moduleCount() == 2; }));
    // The redo took a away again, so two modules are left and b, which was not touched so far, is
    // the next to go.
    select({b});
    key(canvas, WXK_BACK);
    ASSERT_TRUE(waitUntil([&] { return moduleCount() == 1; }));

    // Up pans; Ctrl+Up and Page Up zoom in (key 315 with the zoom bit);
    // Ctrl+Down zooms out; Home goes back.
    NodletGroup* root = document->getRoot();
    const float y0 = scene->position.y;
    key(canvas, WXK_UP);
    ASSERT_TRUE(waitUntil([&] { return scene->position.y != y0; }));
    // One press of Up moves the scene by 5 and must leave the zoom alone; the check after Ctrl+Up
    // is the reverse, a changed zoom with the scene still at y0 - 5.
    EXPECT_FLOAT_EQ(scene->position.y, y0 - 5.0f);
    EXPECT_DOUBLE_EQ(root->zoom, 1.0);
    key(canvas, WXK_UP, wxMOD_CONTROL);
    ASSERT_TRUE(waitUntil([&] { return root->zoom > 1.0; }));
    EXPECT_FLOAT_EQ(scene->position.y, y0 - 5.0f);
    const double zoomed = root->zoom;
    key(canvas, WXK_PAGEUP);
    ASSERT_TRUE(waitUntil([&] { return root->zoom > zoomed; }));
    key(canvas, WXK_DOWN, wxMOD_CONTROL);
    // Compared with a margin of 0.05 above the level before Page Up, since stepping in and out
    // again need not give back the exact same number.
    ASSERT_TRUE(waitUntil([&] { return root->zoom < zoomed + 0.05; }));
    key(canvas, WXK_HOME);
    // Home resets the zoom and the pan together, and the pan goes to 0 rather than to the y0 read
    // earlier.
    ASSERT_TRUE(waitUntil([&] { return root->zoom == 1.0 && scene->position.y == 0.0f; }));
}

TEST_F(MainWindowCommandsTest, PlainKeysBelongToAFocusedTextControl)
{
    test::LogCapture quiet;
    Nodlet* a = add(200, 200);
    add(400, 200);
    select({a});
    const float y0 = canvas->getScene()->position.y;
    // Focusing the text selects it all; End (not a command key) ends that.
    key(text, WXK_END);
    // Types at whatever has the focus. Going through key() could focus the text again and select
    // all of it, and Backspace would then empty the field. As it is, abc becomes ab, Left puts the
    // caret before the b, and Delete leaves a.
    const auto press = [](int code) {
        wxUIActionSimulator().Char(code);
        pump(50);
    };
    press(WXK_BACK);
    ASSERT_TRUE(waitUntil([&] { return text->GetValue() == "ab"; }));
    press(WXK_LEFT);
    press(WXK_DELETE);
    ASSERT_TRUE(waitUntil([&] { return text->GetValue() == "a"; }));
    // On the canvas these keys pan, deselect, reset and zoom. Here all of that has to stay undone,
    // which the selection, position and zoom checks below cover.
    for (int code : {WXK_UP, WXK_ESCAPE, WXK_HOME, WXK_PAGEUP})
        press(code);
    // There is no change to wait for when the point is that nothing happens, so a fixed pump gives
    // a wrong reaction time to show up.
    pump(100);
    EXPECT_EQ(moduleCount(), 2u);
    EXPECT_EQ(canvas->getScene()->selectedBodyCount(), 1);
    EXPECT_EQ(canvas->getScene()->position.y, y0);
    EXPECT_DOUBLE_EQ(document->getRoot()->zoom, 1.0);
    // The edit keys with Ctrl are the text's too: Ctrl+X cuts its text and
    // Ctrl+Z leaves the patch as it is.
    text->SelectAll();
    key(text, 'X', wxMOD_CONTROL);
    ASSERT_TRUE(waitUntil([&] { return text->GetValue().empty(); })) << text->GetValue();
    key(text, 'Z', wxMOD_CONTROL);
    pump(100);
    EXPECT_EQ(moduleCount(), 2u);
    EXPECT_EQ(canvas->getScene()->selectedBodyCount(), 1);
    // Other keys with Ctrl still reach the patch.
    key(text, 'D', wxMOD_CONTROL);
    // The module selected at the start is duplicated, which makes three out of two although the
    // text has the focus.
    ASSERT_TRUE(waitUntil([&] { return moduleCount() == 3; }));
    // Back on the canvas the same key deletes.
    canvas->SetFocus();
    // Everything is selected anew, because duplicating may have moved the selection; one key press
    // then has to remove all three.
    select(allModules());
    key(canvas, WXK_DELETE);
    ASSERT_TRUE(waitUntil([&] { return moduleCount() == 0; }));
}

TEST_F(MainWindowCommandsTest, CopyPasteLeavesOneUndoableStep)
{
    test::LogCapture quiet;
    Nodlet* a = add(200, 200);
    const NodletRect at = a->getGeometry(0);
    const size_t steps = history->size();
    select({a});
    command(1028);
    ASSERT_EQ(moduleCount(), 2u);
    // Copy and paste go into the history as a single step. With the add before it that makes two
    // steps, so two undos empty the patch and a third finds nothing.
    EXPECT_EQ(history->size(), steps + 1);
    EXPECT_EQ(canvas->pasteCount, 1);
    const std::vector<NodletRect> pasted = newPlaces({a});
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_FLOAT_EQ(pasted[0].x, at.x + 10);
    EXPECT_FLOAT_EQ(pasted[0].y, at.y + 10);
    // One undo takes the paste back; the next one the add before it.
    command(5007);
    EXPECT_EQ(moduleCount(), 1u);
    command(5007);
    EXPECT_EQ(moduleCount(), 0u);
    command(5007);  // nothing left to undo
    EXPECT_EQ(moduleCount(), 0u);
}

TEST_F(MainWindowCommandsTest, PastesAfterCutLandInPlaceAndAfterCopyOffsetByTen)
{
    test::LogCapture quiet;
    Nodlet* a = add(300, 200);
    const NodletRect at = a->getGeometry(0);
    struct Case {
        int first;
        // How far the first and the second paste lie from the original, the same in x and y.
        float offsets[2];
    };
    // For a module at x 300, pasting twice after a cut gives 300 and 310, and after a copy 310 and
    // 320, because the original is still in its place.
    for (const Case& c : {Case{5031, {0, 10}}, Case{5032, {10, 20}}}) {
        SCOPED_TRACE(c.first);
        // Read again for each case, since undoing a cut may bring the module back as a different
        // object.
        std::vector<Nodlet*> before = allModules();
        select(before);
        command(c.first);
        // The cut module is gone, so its old pointer must not stay in the list: a pasted module at
        // the same address would be taken for a known one and left out of the places.
        if (c.first == 5031)
            before.clear();
        command(5033);
        command(5033);
        std::vector<NodletRect> places = newPlaces(before);
        ASSERT_EQ(places.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(places[i].x, at.x + c.offsets[i]);
            EXPECT_FLOAT_EQ(places[i].y, at.y + c.offsets[i]);
        }
        // In both cases the count before a paste, times ten, is its offset: it runs 0, 1, 2 after
        // a cut and 1, 2, 3 after a copy.
        EXPECT_EQ(canvas->pasteCount, c.first == 5031 ? 2 : 3);
        // Back to the one module for the next case.
        command(5007);
        command(5007);
        command(5007);
        ASSERT_EQ(moduleCount(), 1u);
    }
}

// Cut, Copy and Copy+Paste are enabled exactly while a module or cable is
// selected, whatever took the selection away; with nothing selected their
// commands record no step, keep the redo and leave the clipboard's copy.
TEST_F(MainWindowCommandsTest, EditItemsActOnlyOnWhatIsSelected)
{
    test::LogCapture quiet;
    wxMenuBar* bar = frame->GetMenuBar();
    // The enabled states in the order Cut, Copy, Copy+Paste.
    const auto items = [&] {
        return std::vector<bool>{bar->IsEnabled(5031), bar->IsEnabled(5032), bar->IsEnabled(1028)};
    };
    const std::vector<bool> none{false, false, false};
    const std::vector<bool> all{true, true, true};
    // Goes to the canvas's own handler instead of the frame's, as a choice in the module menu
    // does.
    const auto canvasCommand = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        canvas->GetEventHandler()->ProcessEvent(event);
    };
    struct Case {
        const char* name;
        // Makes the selection disappear in one particular way; the module may or may not survive
        // it.
        std::function<void(Nodlet*)> empty;
    };
    const Case cases[] = {
        {"Delete from the module menu", [&](Nodlet*) { canvasCommand(60001); }},
        {"the Delete key", [&](Nodlet*) { key(canvas, WXK_DELETE); }},
        {"a click on empty canvas", [&](Nodlet*) { click(canvas, wxPoint(600, 400)); }},
        {"an undone paste", [&](Nodlet*) {
             command(5032);
             command(5033);
             // The pasted module is the selection; the undo takes it away.
             ASSERT_EQ(moduleCount(), 2u);
             // The original module is still in the patch afterwards, but it is not selected, so
             // the items have to go off all the same.
             command(5007);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->SetFocus();
        Nodlet* module = add(200, 200);
        select({module});
        // select() bypasses the code that refreshes the menu, so the starting state is set by
        // hand. After c.empty() there is no such call: the items have to follow by themselves.
        canvas->updateEditMenus();
        EXPECT_EQ(items(), all);
        c.empty(module);
        ASSERT_TRUE(waitUntil([&] { return canvas->getScene()->selectionCount() == 0; }));
        pump(50);
        EXPECT_EQ(items(), none);
        // Clears the patch for the next case. Where the module was deleted already, this is a cut
        // of nothing and does no harm; where it survived, it is removed here. Its pointer is then
        // dropped from made so that add() can recognise the next module.
        select(allModules());
        command(5031);
        ASSERT_EQ(moduleCount(), 0u);
        made.clear();
    }

    // A copy stands on the clipboard and a paste waits to be redone.
    Nodlet* module = add(200, 200);
    select({module});
    command(5032);
    command(5033);
    // The undo removes the pasted module and with it the selection, and leaves a step to redo.
    // That is the state the loop needs: nothing selected, a text on the clipboard and one module
    // in the patch.
    command(5007);
    std::string copied;
    ASSERT_TRUE(Clipboard::current()->getText(copied));
    ASSERT_TRUE(history->canRedo());
    const size_t steps = history->size();
    for (int id : {5031, 5032, 1028}) {
        SCOPED_TRACE(id);
        command(id);
        std::string held;
        // A copy of an empty selection would show here as a changed clipboard text.
        EXPECT_TRUE(Clipboard::current()->getText(held) && held == copied);
        EXPECT_EQ(history->size(), steps);
        // Recording a new step discards what could be redone, so this catches a step that the size
        // alone might not show.
        EXPECT_TRUE(history->canRedo());
        EXPECT_EQ(moduleCount(), 1u);
    }
    // A copy changes nothing the file holds; its undo neither.
    instance->setModifiedFlag(0);
    select({module});
    command(5032);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
    command(5007);
    EXPECT_EQ(instance->getModifiedFlag(), 0);
}

TEST_F(MainWindowCommandsTest, ToolsCommandsActOnTheCanvasWindowAndSettings)
{
    test::LogCapture quiet;
    Nodlet* a = add(200, 200);
    Nodlet* b = add(400, 200);
    a->requestRename("Osc left");
    b->requestRename("Filter");
    // Gives the requested names time to take effect before the search relies on them.
    pump(50);
    wxMenuBar* bar = frame->GetMenuBar();

    // Find selects by name through the prompt.
    commands->askFindText = [](wxWindow*, std::string& t) {
        t = "Filter";
        return true;
    };
    command(1046);
    EXPECT_EQ(canvas->getScene()->selectedBodyCount(), 1);

    // Hide Cables follows its check mark.
    bar->Check(1071, true);
    command(1071);
    EXPECT_TRUE(canvas->getScene()->cablesHidden());
    bar->Check(1071, false);
    command(1071);
    EXPECT_FALSE(canvas->getScene()->cablesHidden());

    // Ghost mode stores the setting and draws at the stored alpha.
    writeConfigIntValue("MainWindow.ghostModeAlpha", 40);
    bar->Check(1065, true);
    command(1065);
    int32_t stored = 0;
    readConfigIntValue("MainWindow.ghostMode", stored);
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(parts.ghostMode);
    EXPECT_DOUBLE_EQ(parts.windowAlpha, 0.4);
    bar->Check(1065, false);
    command(1065);
    readConfigIntValue("MainWindow.ghostMode", stored);
    EXPECT_EQ(stored, 0);
    EXPECT_DOUBLE_EQ(parts.windowAlpha, 1.0);

    // Tool windows: disabled until they come in, then shown and hidden.
    parts.updateToolWindowItems();
    for (int id : {1009, 1010, 1021, 1024, 1027, 1033, 1049, 1013})
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
    auto* tool = new wxFrame(frame, wxID_ANY, "Media");
    // Handing over a window enables its own item at once and leaves the others as they are. The
    // command then works as a toggle, showing the window first and hiding it the second time.
    parts.setToolWindow(1009, tool);
    EXPECT_TRUE(bar->IsEnabled(1009));
    EXPECT_FALSE(bar->IsEnabled(1010));
    command(1009);
    EXPECT_TRUE(tool->IsShown());
    command(1009);
    EXPECT_FALSE(tool->IsShown());
    command(1010);  // no window: nothing happens
    int about = 0;
    // The About item depends on this function being set and not on a window. Setting it does not
    // touch the menu, hence the update call that follows. The counter goes up only if the main
    // frame is passed as the parent.
    parts.showAbout = [&](wxWindow* parent) { about += parent == frame; };
    parts.updateToolWindowItems();
    EXPECT_TRUE(bar->IsEnabled(1013));
    command(1013);
    EXPECT_EQ(about, 1);
}

TEST_F(MainWindowCommandsTest, CanvasCommandsReachTheCanvasAndModesTheSelection)
{
    test::LogCapture quiet;
    Nodlet* a = add(200, 200);
    Nodlet* b = add(400, 200);
    test::CommandRecorder recorder(canvas);
    // A command of the main menu and the id under which it has to arrive at the canvas.
    struct Route {
        int command;
        int canvasId;
    };
    for (const Route& r : {Route{1070, 60010}, Route{1062, 60015}, Route{1063, 60020}, Route{1068, 60082},
                           Route{1069, 60083}, Route{1064, 60006}, Route{1045, 60000}}) {
        // Comparing the count before and after shows that one menu command causes exactly one
        // canvas command; 1045, for instance, has to arrive once, as 60000.
        const size_t before = recorder.commands().size();
        command(r.command);
        ASSERT_EQ(recorder.commands().size(), before + 1) << r.command;
        EXPECT_EQ(recorder.commands().back().id, r.canvasId) << r.command;
    }
    // Mute and bypass reach only the selected modules.
    select({a});
    // Each command sets its mode outright: 1060 gives 1, 1061 turns that into 2, and 1059 brings
    // back 0. The second module is not selected and stays at 0.
    command(1060);
    EXPECT_EQ(a->getProcessingMode(), 1);
    EXPECT_EQ(b->getProcessingMode(), 0);
    command(1061);
    EXPECT_EQ(a->getProcessingMode(), 2);
    command(1059);
    EXPECT_EQ(a->getProcessingMode(), 0);
}

TEST_F(MainWindowCommandsTest, ParentShowsTheEnclosingGroupAndSetsTheButton)
{
    test::LogCapture quiet;
    Nodlet* a = add(200, 200);
    Nodlet* b = add(400, 200);
    auto* button = new wxButton(frame, wxID_ANY, "Parent");
    // Set after the commands were made; they find the button through parts when the group changes.
    parts.parentButton = button;
    NodletGroup* root = document->getRoot();
    select({a, b});
    std::vector<GLObject*> selection;
    GLObject::collectSelected(canvas->getScene(), selection);
    // The function passed last answers for the group settings dialog, and true accepts them, so no
    // dialog comes up.
    auto* grouping = new GroupSelectionCommand(root, selection, instance.get(), NodletRect{100, 100, 0, 0},
                                               [](NodletGroup*, GroupSettings&) { return true; });
    ASSERT_TRUE(history->submit(grouping));
    // The history holds on to the submitted command, which is why it can still be asked for the
    // uid of the group it made.
    auto* inner = dynamic_cast<NodletGroup*>(root->getChildMap().at(grouping->getNewGroupUID()));
    ASSERT_NE(inner, nullptr);
    // Entering a group is a step of its own in the history, just like leaving it with the Parent
    // command below.
    ASSERT_TRUE(history->submit(new ChangeGroupCommand(root, inner, instance.get())));
    ASSERT_EQ(canvas->getCurrentGroup(), inner);

    command(1020);
    EXPECT_EQ(canvas->getCurrentGroup(), root);
    EXPECT_FALSE(button->IsEnabled());
    // At the top nothing more happens; the step back is undoable.
    const size_t steps = history->size();
    command(1020);
    // An unchanged size shows that the second command recorded nothing. The following undo
    // therefore reverses the first one and leads back into the group.
    EXPECT_EQ(history->size(), steps);
    command(5007);
    EXPECT_EQ(canvas->getCurrentGroup(), inner);
}

TEST_F(MainWindowCommandsTest, ResetHistoryForgetsTheStoredCountsAndEmptiesThePalettesList)
{
    test::LogCapture quiet;
    // Written before the palette is built, because its history list is filled on construction. The
    // count of 3 belongs to one module type and so gives one row.
    wxConfigBase::Get()->Write("/History/com.tarvik.Gain", 3L);
    auto palette = std::make_unique<NodletsTree>(frame, wxSize(265, 460));
    ASSERT_EQ(palette->historyList()->GetItemCount(), 1);
    parts.palette = palette.get();
    command(1018);
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("/History"));
    EXPECT_EQ(palette->historyList()->GetItemCount(), 0);
    // The palette ends with this test while parts lives on until the fixture goes, so the pointer
    // is taken back.
    parts.palette = nullptr;
}

TEST_F(MainWindowCommandsTest, WindowMenuTilesHidesAndShowsTheProgramsOwnWindows)
{
    std::vector<wxFrame*> tools;
    for (int i = 0; i < 4; ++i) {
        // All four start at the same spot, so any arrangement seen later comes from the command.
        tools.push_back(new wxFrame(frame, wxID_ANY, "tool", wxPoint(300, 300), wxSize(500, 200)));
        tools.back()->Show();
    }
    pump(100);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    // The expected places hold for this range of widths. A frame joins the row as long as its left
    // edge is on the screen: at a width of 1280, for example, frames start at 0, 500 and 1000, and
    // the fourth would start at 1500, so it begins a new row.
    ASSERT_GE(screen.width, 1000);
    ASSERT_LT(screen.width, 1500);
    command(1067);
    ASSERT_TRUE(waitUntil([&] { return tools[3]->GetPosition().y > screen.y; }));
    const int rowTop = tools[0]->GetPosition().y;
    EXPECT_EQ(tools[0]->GetPosition(), wxPoint(screen.x, screen.y));
    EXPECT_EQ(tools[1]->GetPosition(), wxPoint(screen.x + 500, rowTop));
    EXPECT_EQ(tools[2]->GetPosition(), wxPoint(screen.x + 1000, rowTop));
    // The second row starts below the first by the height of a frame in it.
    EXPECT_EQ(tools[3]->GetPosition(), wxPoint(screen.x, rowTop + tools[0]->GetSize().y));
    EXPECT_NE(frame->GetPosition(), wxPoint(screen.x, screen.y));  // the main window stays

    command(1051);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(tools[2]->IsShown());
    command(1052);  // other programs are left alone; ours stay hidden
    EXPECT_FALSE(tools[0]->IsShown());
    // Brings back the main window together with the tools, so hiding everything does not leave the
    // user without a window.
    command(1053);
    EXPECT_TRUE(frame->IsShown());
    for (wxFrame* tool : tools)
        EXPECT_TRUE(tool->IsShown());
}

// Close Window's key in a window without the menu bar (a tool, module or
// plug-in window): that window closes as its close box closes it; the
// text in focus keeps its text, and a dialog keeps the key.
TEST_F(MainWindowCommandsTest, CloseWindowKeyClosesTheFocusedToolWindowNotADialog)
{
    auto* tool = new wxFrame(frame, wxID_ANY, "tool", wxPoint(200, 200), wxSize(300, 200));
    auto* field = new wxTextCtrl(tool, wxID_ANY, "text");
    auto* dialog = new wxDialog(frame, wxID_ANY, "dialog", wxPoint(600, 200), wxSize(300, 200));
    auto* dialogField = new wxTextCtrl(dialog, wxID_ANY, "text");
    int closes = 0;
    for (wxTopLevelWindow* window : std::initializer_list<wxTopLevelWindow*>{tool, dialog})
        window->Bind(wxEVT_CLOSE_WINDOW, [&closes, window](wxCloseEvent& event) {
            ++closes;
            // The close is vetoed and the window merely hidden, so the test can still ask it and
            // its text field for their state.
            event.Veto();
            window->Hide();
        });
    tool->Show();
    dialog->Show();
    pump(100);
    // The dialog is tried first, while the count is still 0; a close of either window would show.
    key(dialogField, 'W', wxMOD_CONTROL);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(dialog->IsShown());
    key(field, 'W', wxMOD_CONTROL);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(tool->IsShown());
    EXPECT_EQ(field->GetValue(), "text");
    EXPECT_TRUE(frame->IsShown());
    // The close handlers refer to a local counter, so both windows are destroyed, and the event
    // loop gets a turn to delete them, before the test returns.
    dialog->Destroy();
    tool->Destroy();
    pump(20);
}

// A window closes with Ctrl+W whatever control of it has the focus: also
// after a click on a button that disables itself (a sequencer's Play, which
// hands over to Stop), where the focus is on no enabled control.
TEST_F(MainWindowCommandsTest, CloseWindowKeyClosesAWindowAfterAClickOnItsButtons)
{
    auto* tool = new wxFrame(frame, wxID_ANY, "sequencer", wxPoint(200, 200), wxSize(300, 200));
    auto* play = new wxButton(tool, wxID_ANY, "Play", wxPoint(10, 10), wxSize(80, 30));
    auto* stop = new wxButton(tool, wxID_ANY, "Stop", wxPoint(100, 10), wxSize(80, 30));
    stop->Disable();
    // The clicked button disables itself while it has the focus, which leaves the window without
    // an enabled control in focus. Each handler also enables the other button, so the second round
    // of the loop has a Stop that can be clicked.
    play->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        play->Disable();
        stop->Enable();
    });
    stop->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        stop->Disable();
        play->Enable();
    });
    int closes = 0;
    tool->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closes;
        event.Veto();
        tool->Hide();
    });
    // The order matters: Stop is disabled until Play has been clicked in the first round.
    for (wxButton* button : {play, stop}) {
        SCOPED_TRACE(std::string(button->GetLabel().utf8_str()));
        tool->Show();
        tool->Raise();
        // The key is typed at the active window and not at a given control, so the tool has to be
        // active first; otherwise Ctrl+W could reach the main window.
        ASSERT_TRUE(waitUntil([&] { return tool->IsShown() && tool->IsActive(); }));
        const int before = closes;
        click(button);
        // Confirms that the click was handled and the button is off before the key is typed.
        ASSERT_TRUE(waitUntil([&] { return !button->IsEnabled(); }));
        pump(100);
        // The key as typed, wherever the focus went.
        wxUIActionSimulator().Char('W', wxMOD_CONTROL);
        EXPECT_TRUE(waitUntil([&] { return closes == before + 1; }));
        EXPECT_FALSE(tool->IsShown());
    }
    EXPECT_TRUE(frame->IsShown());
    tool->Destroy();
    pump(20);
}

TEST_F(MainWindowCommandsTest, ClearingReWireModeStatusSaysWhatHappened)
{
    const std::string params = getNodletTempDir() + "/nodlet.params";
    // A file left from an earlier run would make the first command succeed, so it is removed
    // beforehand.
    std::remove(params.c_str());
    command(1026);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0],
              "Cannot clear the status. Please try to delete the nodlet.params file manually");
    { std::ofstream(params) << "x"; }
    // The stream was a temporary and is closed by now, so the command finds a finished file. This
    // time it can delete it, and the message changes accordingly.
    command(1026);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1], "You need to restart Nodlet to have standalone mode available again");
    EXPECT_FALSE(std::ifstream(params).good());
}

} // namespace
} // namespace tarvik

