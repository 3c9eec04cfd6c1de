/*
 * Checks the menu bar that MenuBar::build makes from a set of options, without a main window
 * behind it. Each test fills a MenuBarOptions, has install put the bar on the harness frame, and
 * then reads menus, labels, ids and states back through the toolkit. The first test pins the full
 * layout, the second varies slave mode and the device count, and the third fills the recent files
 * from a config file.
 */
#include "app/menus/MenuBar.h"
#include "editor/commands/history/EditHistory.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"

#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik {
namespace {

// Holds what the tests share: a way to flatten a menu into strings, and a build step that also
// records the Paste item.
class MenuBarTest : public test::GuiTest {
protected:
    // The labels of a menu's items ("-" for a separator).
    static std::vector<std::string> labels(wxMenu* menu)
    {
        std::vector<std::string> out;
        // GetItemLabel keeps the & mnemonics and the key text after the tab, so comparing these
        // strings checks both as well as the wording.
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
        return out;
    }
    wxMenuBar* install(const MenuBarOptions& options)
    {
        // The build fills paste as an out parameter, so the member refers to the bar installed
        // last. The frame owns the bar once it is set, and tests must not delete it.
        wxMenuBar* bar = MenuBar::build(options, paste);
        frame->SetMenuBar(bar);
        return bar;
    }
    wxMenuItem* paste = nullptr;
};

TEST_F(MenuBarTest, MasterMenusInOrderWithTheirKeysHelpAndChecks)
{
    EditHistory history;
    MenuBarOptions options;
    options.commandProcessor = &history.processor();
    options.reWireDeviceCount = [] { return 0; };
    wxMenuBar* bar = install(options);

    // Stops the test on a mismatch, because the code below fetches menus by the fixed indices 0 to
    // 4.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const std::vector<std::string> titles{"&File", "&Edit", "&Tools", "Window", "&Help"};
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), titles[i]);

    using L = std::vector<std::string>;
    // Quit ends File, Preferences sits in Edit and About in Help, each once;
    // Hide, Hide Others and Show All have no item.
    auto count = [&](int id) {
        // Looks only at the direct items of each menu, not into submenus; each match adds 1, so a
        // duplicate shows up as 2.
        size_t n = 0;
        for (size_t m = 0; m < bar->GetMenuCount(); ++m)
            for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
                n += item->GetId() == id;
        return n;
    };
    for (int id : {1001, 1013, 1015})
        EXPECT_EQ(count(id), 1u) << id;
    // FindItem also searches submenus, so a null result means the id is nowhere in the bar.
    for (int id : {1051, 1052, 1053})
        EXPECT_EQ(bar->FindItem(id), nullptr) << id;
    // The key equivalents are understood by the toolkit.
    struct Key {
        int id;
        int flags;
        int key;
    };
    for (const Key& k : {Key{1001, wxACCEL_CTRL, 'Q'}, Key{1015, wxACCEL_CTRL, ','},
                         Key{1005, wxACCEL_CTRL | wxACCEL_SHIFT, 'S'}, Key{1028, wxACCEL_CTRL, 'D'},
                         Key{1054, wxACCEL_CTRL, 'M'}}) {
        // GetAccel parses the label's key text and returns a new object that the caller must free,
        // or null if there is no key. For example, "Shift-Ctrl-S" has to give 'S' with both the
        // Ctrl and Shift flags.
        std::unique_ptr<wxAcceleratorEntry> accel(bar->FindItem(k.id)->GetAccel());
        ASSERT_NE(accel, nullptr) << k.id;
        EXPECT_EQ(accel->GetFlags(), k.flags) << k.id;
        EXPECT_EQ(accel->GetKeyCode(), k.key) << k.id;
    }

    wxMenu* file = bar->GetMenu(0);
    // Separators count as items, so the positions used below run from 0 to 13.
    EXPECT_EQ(file->GetMenuItemCount(), 14u);
    wxMenuItem* recent = file->FindItemByPosition(3);
    EXPECT_EQ(recent->GetId(), 1007);
    EXPECT_NE(recent->GetSubMenu(), nullptr);
    EXPECT_EQ(recent->GetHelp(), "AAA");
    EXPECT_EQ(bar->GetHelpString(1005), "Save layout to another file.");
    EXPECT_EQ(file->FindItemByPosition(8)->GetItemLabel(), "Save &As\tShift-Ctrl-S");
    EXPECT_EQ(file->FindItemByPosition(11)->GetId(), 1057);
    EXPECT_TRUE(file->FindItemByPosition(12)->IsSeparator());
    EXPECT_EQ(file->FindItemByPosition(13)->GetItemLabel(), "&Quit\tCtrl-Q");

    wxMenu* edit = bar->GetMenu(1);
    // Undo and Redo read as the empty history has them, and are off.
    EXPECT_EQ(labels(edit), (L{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cut\tCtrl-X", "Copy\tCtrl-C", "Paste\tCtrl-V",
                               "Copy+Paste\tCtrl-D", "-", "Auto-save", "-", "Processing", "-",
                               "&Offline Processing", "-", "Ghost Mo&de", "-", "Hide Cables", "-",
                               "&Preferences\tCtrl-,", "&Scan plugins", "Scan &groups", "&Update plugins and groups", "-", "&Reset history",
                               "-", "Set &current patch as default"}));
    EXPECT_FALSE(bar->IsEnabled(5007));
    EXPECT_FALSE(bar->IsEnabled(5008));
    for (int id : {1058, 1031, 1025, 1065, 1071})
        EXPECT_TRUE(bar->FindItem(id)->IsCheckable()) << id;
    for (int id : {1058, 1031, 1025, 1065, 1071})
        EXPECT_FALSE(bar->IsChecked(id)) << id;
    EXPECT_FALSE(bar->FindItem(1028)->IsCheckable());
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->GetId(), 5033);
    EXPECT_EQ(paste->GetMenu(), edit);
    // The history keeps Undo's label: it was given the Edit menu.
    EXPECT_EQ(history.processor().GetEditMenu(), edit);

    EXPECT_FALSE(bar->IsEnabled(1024));  // no ReWire device found
    EXPECT_EQ(labels(bar->GetMenu(2)).back(), "Find/Highlight...");
    EXPECT_EQ(labels(bar->GetMenu(3)),
              (L{"Minimize\tCtrl-M", "Zoom", "-", "Bring All To Front", "-", "Cascade Windows", "Tile Windows", "-"}));
    EXPECT_EQ(labels(bar->GetMenu(4)), (L{"&Latest version check", "&About Tarvik Nodlet", "About &Skin"}));

    // Gives the frame a fixed size and lets events run before the picture is taken; the check is
    // only that a screenshot was produced, not what it looks like.
    frame->SetClientSize(700, 120);
    pump(100);
    EXPECT_FALSE(screenshot(frame, "menu-bar").empty());
}

TEST_F(MenuBarTest, SlaveModeAndReWireDevicesDecideTheirItems)
{
    struct Case {
        bool slave;
        int devices;
        bool offline;
        bool devicesEnabled;
        const char* setDefault;
        const char* editLast;
    };
    // The first row has two devices, yet its item stays disabled because slave mode wins. The
    // other two differ only in the count: 0 leaves the item disabled, 1 enables it.
    const Case cases[] = {
        {true, 2, false, false, "Set &current patch as ReWire default", "C&lear ReWire Mode status"},
        {false, 0, true, false, "Set &current patch as default", "Set &current patch as default"},
        {false, 1, true, true, "Set &current patch as default", "Set &current patch as default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slave ? "slave" : "devices " + std::to_string(c.devices));
        bool asked = false;
        MenuBarOptions options;
        options.slaveMode = c.slave;
        // Records the call as well as answering it, so the test can tell a count of zero from a
        // count that was never requested.
        options.reWireDeviceCount = [&] {
            asked = true;
            return c.devices;
        };
        wxMenuBar* bar = install(options);
        EXPECT_EQ(bar->FindItem(1025) != nullptr, c.offline);
        EXPECT_EQ(bar->IsEnabled(1024), c.devicesEnabled);
        EXPECT_EQ(asked, !c.slave);  // a slave never asks the mixer side
        EXPECT_EQ(bar->FindItem(1006)->GetItemLabel().utf8_string(), c.setDefault);
        const std::vector<std::string> edit = labels(bar->GetMenu(1));
        EXPECT_EQ(edit.back(), c.editLast);
        if (c.slave) {
            // The extra last item of slave mode has its own separator, hence the look at the entry
            // before the last.
            EXPECT_EQ(edit[edit.size() - 2], "-");
            EXPECT_EQ(bar->GetHelpString(1026), "Clears the status if you are always stuck in ReWire mode");
            // No separator is left where offline processing would be.
            EXPECT_EQ(edit[10], "Processing");
            // In the first test's list index 12 is "&Offline Processing" and "Ghost Mo&de" is at
            // 14. Dropping that item together with one separator moves Ghost Mode up by two, to
            // 12.
            EXPECT_EQ(edit[12], "Ghost Mo&de");
        } else {
            EXPECT_EQ(bar->FindItem(1026), nullptr);
        }
    }
    // Without a way to ask, no device counts.
    EXPECT_FALSE(install(MenuBarOptions{})->IsEnabled(1024));
}

TEST_F(MenuBarTest, RecentFilesComeFromTheStoreOnce)
{
    test::ScratchFolder folder;
    const std::string store = folder / "recent";
    {
        // The inner block matters: wxFileConfig writes its entries to disk when it is destroyed,
        // so the second config below reads them from the file.
        wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(store));
        config.Write("file1", "/home/me/a.nodlet");
        config.Write("file2", "/home/me/b.nodlet");
        config.Write("file3", "/home/me/c.nodlet");
    }
    wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(store));
    // Keeps at most nine files, so the three stored ones all fit.
    wxFileHistory history(9);
    MenuBarOptions options;
    options.fileHistory = &history;
    options.recentFiles = &config;
    wxMenuBar* bar = install(options);
    wxMenu* recent = bar->FindItem(1007)->GetSubMenu();
    ASSERT_EQ(history.GetCount(), 3u);
    EXPECT_EQ(history.GetMenus().GetCount(), 1u);
    // Three items for three files shows that the submenu was filled once; a second fill would
    // double the entries.
    ASSERT_EQ(recent->GetMenuItemCount(), 3u);
    // The third entry sends 5053.
    EXPECT_EQ(recent->FindItemByPosition(2)->GetId(), 5053);
    // The history counts from 0 while the stored keys count from 1, so index 2 is "file3".
    EXPECT_EQ(history.GetHistoryFile(2), "/home/me/c.nodlet");
    // The label carries a number shortcut and may leave out the folder, so only the file name is
    // searched for.
    EXPECT_NE(recent->FindItemByPosition(2)->GetItemLabel().Find("c.nodlet"), wxNOT_FOUND);
    // Only the menu bar in use keeps the history's menu.
    history.RemoveMenu(recent);
}

} // namespace
} // namespace tarvik
