#include "app/mainwindow/NodletMainWindow.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/palette/NodletsTree.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"

#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>

namespace tarvik {
namespace {

class PaletteSearchClickTest : public test::GuiTest {};

// After the search has scrolled the tree to a far entry, a real click on the
// row where that entry is drawn lands on it (and the tree stays where the
// search put it).
TEST_F(PaletteSearchClickTest, AClickLandsOnTheEntryTheSearchScrolledTo)
{
    HostGUITimer::instance()->setup();
    InstanceServices services;
    services.makeCommandProcessor = [] { return std::make_unique<EditHistory>(); };
    auto instance = std::make_unique<NodletInstance>(services);
    instance->init(44100, 512, "", false);
    auto* window = new NodletMainWindow(instance.get(), "Tarvik Nodlet");
    window->buildGUI();
    window->Show(true);
    pump(200);
    NodletsTree* palette = window->palette();
    ASSERT_TRUE(palette);
    if (!palette->isOpen()) {
        wxCommandEvent toggle(wxEVT_MENU, 1011);
        window->GetEventHandler()->ProcessEvent(toggle);
        pump(200);
    }
    wxTreeCtrl* tree = palette->tree();
    wxTreeItemId last;
    std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId item) {
        wxTreeItemIdValue cookie;
        for (auto child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie)) {
            last = child;
            walk(child);
        }
    };
    walk(tree->GetRootItem());
    ASSERT_TRUE(last.IsOk());

    palette->searcher()->searchField()->SetFocus();
    pump(100);
    wxUIActionSimulator sim;
    sim.Text(tree->GetItemText(last).utf8_str());
    pump(100);
    sim.Char(WXK_RETURN);
    pump(300);
    ASSERT_EQ(tree->GetSelection(), last);
    int startX = 0, startY = 0;
    tree->GetViewStart(&startX, &startY);
    EXPECT_GT(startY, 0) << "the tree should be long enough to scroll";

    wxRect row;
    ASSERT_TRUE(tree->GetBoundingRect(last, row, true));
    // A click that landed on another row would select that row instead.
    sim.MouseMove(tree->ClientToScreen(row.GetPosition() + wxPoint(row.width / 2, row.height / 2)));
    pump(100);
    sim.MouseClick();
    pump(300);
    EXPECT_EQ(tree->GetSelection(), last);
    int afterX = 0, afterY = 0;
    tree->GetViewStart(&afterX, &afterY);
    EXPECT_EQ(afterY, startY);

    window->onClose(false);
    pump(100);
    instance.reset();
    HostGUITimer::destroy();
}

} // namespace
} // namespace tarvik
