/*
 * Checks how a tool bar sizes itself around its controls and gives up the focus, and how the tree
 * searcher steps through matching items. The bar's expected geometry is computed from the buttons'
 * own sizes, so the sums hold for whatever font is in use. The searcher is run on a small fixed
 * tree through its button or the Return key, and its result is read from the tree's selection.
 */
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/PToolBar.h"
#include "widgets/buttons/TreeSearcher.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/skin/Skin.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

using namespace tarvik;
using tarvik::test::GuiTest;

namespace {

class ToolBarTest : public GuiTest {};

TEST_F(ToolBarTest, BarFitsItsRowWithTwoPointBorders)
{
    auto* bar = new PToolBar(frame, wxID_ANY, wxSize(300, 40));
    pump();
    EXPECT_EQ(bar->GetSize(), wxSize(300, 40));
    EXPECT_EQ(bar->GetBackgroundColour(), Skin::instance()->getColour(21));

    auto* play = new PButton(bar, wxID_ANY, "Play");
    bar->addControl(play);
    const wxSize button = play->GetSize();
    // The bar keeps 2 pixels on each side of a control. One button 50 wide gives 54; a second one
    // 40 wide gives 50 + 40 + 8 = 98 and starts at 2 + 50 + 2 + 2 = 56.
    EXPECT_EQ(bar->GetClientSize(), wxSize(button.x + 4, button.y + 4));
    auto* stop = new PButton(bar, wxID_ANY, "Stop");
    bar->addControl(stop);
    EXPECT_EQ(bar->GetClientSize().x, button.x + stop->GetSize().x + 8);
    EXPECT_EQ(stop->GetPosition().x, button.x + 6);
}

TEST_F(ToolBarTest, ClickOnTheBarTakesTheFocusFromAFieldOnIt)
{
    auto* bar = new PToolBar(frame, wxID_ANY);
    auto* field = new TextBox(bar, wxID_ANY, "text", wxSize(80, -1));
    bar->addControl(field);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(bar);
    frame->SetSizer(column);
    frame->Layout();
    field->SetFocus();
    // The field must really have had the focus, or the last check would pass without the click
    // doing anything.
    ASSERT_TRUE(waitUntil([field] { return wxWindow::FindFocus() == field; }));
    // The last column and the second row lie inside the 2 pixel border, so the click lands on the
    // bar itself and not on the field.
    click(bar, wxPoint(bar->GetClientSize().x - 1, 1));
    EXPECT_NE(wxWindow::FindFocus(), field);
}

// Builds the tree A with the children Osc and Filter, where Osc holds Sine osc, and puts the
// searcher below it.
class TreeSearcherTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200));
        root = tree->AddRoot("A");
        osc = tree->AppendItem(root, "Osc");
        sine = tree->AppendItem(osc, "Sine osc");
        tree->AppendItem(root, "Filter");
        searcher = new TreeSearcher(frame, tree);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(tree, 1, wxEXPAND);
        column->Add(searcher, 0, wxEXPAND);
        frame->SetSizer(column);
        frame->Layout();
        pump(30);
    }
    // Needs a selected item, so it is called after a search has run.
    wxString selected() const { return tree->GetItemText(tree->GetSelection()); }

    wxTreeCtrl* tree = nullptr;
    TreeSearcher* searcher = nullptr;
    wxTreeItemId root, osc, sine;
};

TEST_F(TreeSearcherTest, FindNextWalksTheMatchesAndStartsOverAtTheRoot)
{
    // ChangeValue sends no text event, so only the clicks below can start a search. The capitals
    // show that case is ignored.
    searcher->searchField()->ChangeValue("OSC");
    std::vector<wxString> seen;
    for (int i = 0; i < 4; ++i) {
        click(searcher->findButton());
        seen.push_back(selected());
    }
    // After "Sine osc" no later item matches, as "Filter" does not contain the text. The third
    // click therefore selects the root "A", though it is no match itself, and the fourth finds
    // "Osc" again.
    EXPECT_EQ(seen, (std::vector<wxString>{"Osc", "Sine osc", "A", "Osc"}));
    EXPECT_TRUE(tree->IsVisible(osc));
}

TEST_F(TreeSearcherTest, ReturnInTheSearchFieldRunsTheSearch)
{
    type(searcher->searchField(), "sine");
    EXPECT_EQ(searcher->searchField()->GetValue(), "sine");
    key(searcher->searchField(), WXK_RETURN);
    EXPECT_EQ(selected(), "Sine osc");
    // The item sits two levels down, so being visible means its parents were expanded.
    EXPECT_TRUE(tree->IsVisible(sine));
    EXPECT_FALSE(screenshot(frame, "tree-searcher").empty());
}

} // namespace
