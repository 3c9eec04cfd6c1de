/*
 * Runs the tool windows inside a real main window, reached through their menu commands. SetUp
 * builds the surroundings in order: group folder, test mixer, GUI timer, edited instance,
 * registered tool windows and finally the main window. The test then sends menu commands and
 * checks that a tool window is hidden and shown again as the same object, with its content kept.
 * TearDown closes the main window before it releases the instance and the mixer beneath it.
 */
#include "app/mainwindow/NodletMainWindow.h"
#include "app/menus/MenuBar.h"
#include "app/tools/CatalogGUI.h"
#include "app/tools/MediaPoolGUI.h"
#include "app/tools/ReWireDevicesConfigGUI.h"
#include "app/tools/ToolMixer.h"
#include "app/tools/ToolTestSupport.h"
#include "app/tools/ToolWindows.h"
#include "document/NodletDocument.h"
#include "document/catalog/GroupFactory.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "support/LogCapture.h"
#include "editor/support/EditedInstance.h"

#include <wx/dnd.h>
#include <wx/menu.h>

namespace tarvik {
namespace {

// The main window as the program builds it, with the tool windows of the
// media pool, the group manager and the ReWire devices registered.
class ToolWindowsFromMenuTest : public test::ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        GroupFactory::destroy();
        GroupFactory::setFolders({"", {folder / "app", ""}});
        folder.write("app/groups/Echo.ngrp", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<BoardLayout>\n"
                                             "<NodletGroup id=\"UID_1\" displayName=\"Echo\" author=\"Ann\"/>\n"
                                             "</BoardLayout>\n");
        mixer.emplace(folder);
        HostGUITimer::instance()->setup();
        instance = test::makeEditedInstance(document, folder);
        // Registration comes before the main window is built, so that its menu items and
        // toolWindow() know the tools.
        installToolWindows();
        window = new NodletMainWindow(instance.get(), "Tarvik Nodlet");
        window->buildGUI();
        window->Show(true);
        pump(50);
    }
    void TearDown() override
    {
        // Clears the modified flag first, so that closing has no unsaved change to ask about.
        instance->setModifiedFlag(0);
        window->onClose(false);
        pump(50);
        ToolWindowTest::TearDown();
        // The main window was given a plain pointer to the instance, so the instance may go only
        // after the window has been closed.
        instance.reset();
        HostGUITimer::destroy();
        mixer.reset();
        GroupFactory::destroy();
        GroupFactory::useStandardFolders();
    }
    // Delivers the command straight to the window's handler, as a chosen menu item would, and then
    // lets the resulting events run.
    void send(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(command);
        pump(50);
    }
    bool menuEnabled(int id) const
    {
        wxMenuItem* item = window->GetMenuBar()->FindItem(id);
        // An id that is not in the menu bar counts as disabled instead of being dereferenced.
        return item && item->IsEnabled();
    }
    // Opens the window from its menu item, closes it with its close box and
    // opens it again: the same window, shown each time.
    template <class Window>
    Window* openCloseReopen(int id)
    {
        EXPECT_TRUE(menuEnabled(id)) << id;
        auto* tool = dynamic_cast<Window*>(window->toolWindow(id));
        EXPECT_NE(tool, nullptr) << id;
        if (!tool)
            return nullptr;
        // The tool window exists before its first use, but hidden; the menu command only shows it.
        EXPECT_FALSE(tool->IsShown());
        send(id);
        EXPECT_TRUE(waitUntil([&] { return tool->IsShownOnScreen(); })) << id;
        tool->Close();
        EXPECT_TRUE(waitUntil([&] { return !tool->IsShown(); })) << id;
        // The same pointer proves that the close box hid the window and did not destroy it, which
        // is also why tool may still be used below.
        EXPECT_EQ(window->toolWindow(id), tool);
        send(id);
        EXPECT_TRUE(waitUntil([&] { return tool->IsShownOnScreen(); })) << id;
        pump(150);
        return tool;
    }

    std::optional<test::ToolMixer> mixer;
    test::LogCapture log;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletMainWindow* window = nullptr;
};

TEST_F(ToolWindowsFromMenuTest, EachWindowOpensFromItsMenuItemAndKeepsItsContentWhenClosed)
{
    // A WAV dragged with the mouse onto the media pool's list.
    const std::string take = wav("take.wav", 2000);
    auto* pool = window->toolWindow(MenuIds::MediaPool) ? openCloseReopen<MediaPoolGUI>(MenuIds::MediaPool) : nullptr;
    ASSERT_NE(pool, nullptr);
    // Uses a simulated mouse drag, so the whole path from drag source to drop target is covered,
    // unlike a direct call of the drop handler.
    EXPECT_EQ(dragFiles({take}, pool->list(0)), wxDragCopy);
    ASSERT_EQ(column(pool->list(0), 0), std::vector<std::string>{take});
    pool->Close();
    ASSERT_TRUE(waitUntil([&] { return !pool->IsShown(); }));
    send(MenuIds::MediaPool);
    ASSERT_TRUE(waitUntil([&] { return pool->IsShownOnScreen(); }));
    EXPECT_EQ(column(pool->list(0), 0), std::vector<std::string>{take});
    selectRows(pool->list(0), {0});
    pump(150);
    EXPECT_FALSE(screenshot(pool, "app-media-pool").empty());
    // The menu item works as a switch: sent while the window is shown, it hides it. The earlier
    // send opened the window because it was closed at that time.
    send(MenuIds::MediaPool);
    EXPECT_FALSE(pool->IsShown());

    auto* groups = openCloseReopen<CatalogGUI>(MenuIds::GroupManager);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(column(groups->localList(), 0), std::vector<std::string>{"Echo"});
    EXPECT_FALSE(screenshot(groups, "app-group-manager").empty());
    groups->Close();

    auto* devices = openCloseReopen<ReWireDevicesConfigGUI>(MenuIds::ReWireDevices);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(column(devices->list(), 0), std::vector<std::string>{"Test Synth"});
    selectRows(devices->list(), {0});
    pump(100);
    EXPECT_FALSE(screenshot(devices, "app-rewire-devices").empty());
    // From full screen the close box leaves full screen, then hides.
    devices->ShowFullScreen(true);
    pump(100);
    devices->Close();
    ASSERT_TRUE(waitUntil([&] { return !devices->IsShown(); }));
    // Checked separately, because a window hidden while still in full screen would pass the wait
    // above as well.
    EXPECT_FALSE(devices->IsFullScreen());
    EXPECT_EQ(window->toolWindow(MenuIds::ReWireDevices), devices);
}

} // namespace
} // namespace tarvik
