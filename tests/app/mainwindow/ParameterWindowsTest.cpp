/*
 * Groups two modules in a running main window, then exports, locks and ranges their parameters
 * through the real dialogs and checks that a save and reopen keeps it all. The helpers find tree
 * items, list rows, panels and modules by label or type, so the test can work the dialogs as a
 * user would. Each dialog is modal, so its handler is registered with onNextDialog before the
 * command that opens it is sent.
 */
#include "app/mainwindow/RunningMainWindowTest.h"
#include "app/menus/MenuBar.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/dialogs/GroupConfigDialog.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/VirtualParameter.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/parameters/LockedParametersDialog.h"
#include "widgets/parameters/ParameterPropertiesDialog.h"
#include "widgets/parameters/VirtualParametersDialog.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test::parameter_windows_test {

// The first item below `parent` (any depth) with the label.
wxTreeItemId findItem(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& label)
{
    // An item is compared before its children, and its children before its next sibling, so a
    // match deep under the first child wins over one on the second child. Each call has its own
    // cookie, so the recursion does not disturb the loop above it. The result is invalid when
    // nothing matches.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        if (tree->GetItemText(child).utf8_string() == label)
            return child;
        if (wxTreeItemId inner = findItem(tree, child, label); inner.IsOk())
            return inner;
    }
    return {};
}

// The event is processed at once, not queued: its handlers have run when this returns, and a modal
// dialog they open has already been closed.
void pressIn(wxWindow* window, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    window->GetEventHandler()->ProcessEvent(command);
}

void selectTreeItem(wxTreeCtrl* tree, const std::string& label)
{
    const wxTreeItemId item = findItem(tree, tree->GetRootItem(), label);
    ASSERT_TRUE(item.IsOk()) << label;
    // In a tree that allows several selections SelectItem adds to what is selected, so without
    // this an Add for Release would still have Attack selected as well.
    tree->UnselectAll();
    tree->SelectItem(item);
}

// Gives -1 when no row has the label. Callers must check for that, as wxWidgets list calls can
// take -1 to mean every row.
long listRow(wxListCtrl* list, const std::string& label)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row).utf8_string() == label)
            return row;
    return -1;
}

// Tests the window itself before going down into its children, and gives null if there is no panel
// anywhere below it.
GUIGeneric* findPanel(wxWindow* window)
{
    if (auto* panel = dynamic_cast<GUIGeneric*>(window))
        return panel;
    for (wxWindow* child : window->GetChildren())
        if (GUIGeneric* panel = findPanel(child))
            return panel;
    return nullptr;
}

// Looks at direct children only and takes the first match in the map's order, so the result is
// clear-cut only while the group holds a single module of that type.
template <class T>
T* childOfType(NodletGroup& group)
{
    for (const auto& [uid, module] : group.getChildMap())
        if (auto* found = dynamic_cast<T*>(module))
            return found;
    return nullptr;
}

// Matches the type id instead of a C++ class, for modules the test knows only by their id.
Nodlet* childNamedType(NodletGroup& group, const std::string& typeId)
{
    for (const auto& [uid, module] : group.getChildMap())
        if (module->getTypeId() == typeId)
            return module;
    return nullptr;
}

using ParameterWindowsTest = RunningMainWindowTest;

TEST_F(ParameterWindowsTest, ExportsLockAndUserRangeAreSavedWithThePatch)
{
    Patchbay* canvas = window->canvas();
    ASSERT_TRUE(canvas->createNodletAt("com.tarvik.EnvelopeFollower", 100, 100, "test", true));
    ASSERT_TRUE(canvas->createNodletAt("com.tarvik.Gain", 300, 100, "test", true));
    // The scene can hold objects other than module bodies. Those are deselected here, so that the
    // group is made from the two modules alone.
    for (GLObject* child : canvas->getScene()->getChildren())
        child->setSelected(dynamic_cast<Body*>(child) != nullptr);
    onNextDialog([](wxDialog* opened) { pressIn(opened, GroupConfigDialog::kOkId); });
    send(MenuIds::GroupSelected);
    NodletGroup* group = childOfType<NodletGroup>(*document->getRoot());
    ASSERT_NE(group, nullptr);
    // Both modules are looked up inside the new group, which also shows that grouping moved them
    // there.
    Nodlet* follower = childNamedType(*group, "com.tarvik.EnvelopeFollower");
    Nodlet* gain = childNamedType(*group, "com.tarvik.Gain");
    ASSERT_TRUE(follower && gain);

    // Export Attack and Release, then move Release up.
    canvas->getScene()->deselectAll();
    for (GLObject* child : canvas->getScene()->getChildren())
        if (auto* body = dynamic_cast<Body*>(child); body && body->module == group)
            body->setSelected(true);
    // A failed ASSERT inside the handler leaves only the lambda, and the handler does not run at
    // all if no dialog opens. The flag lets the test itself stop in either case.
    bool exportShown = false;
    onNextDialog([&](wxDialog* opened) {
        auto* dialog = dynamic_cast<VirtualParametersDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        exportShown = true;
        for (const char* name : {"Attack", "Release"}) {
            selectTreeItem(dialog->tree, name);
            pressIn(dialog, VirtualParametersDialog::kAddId);
        }
        // The loop has put Attack in row 0 and Release in row 1. Moving row 1 up swaps them, which
        // gives the order Release, Attack expected from here on, in the window as well as in the
        // reopened patch.
        dialog->list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        pressIn(dialog, VirtualParametersDialog::kUpId);
        screenshot(dialog, "app-exported-parameters-dialog");
        pressIn(dialog, wxID_OK);
    });
    send(MenuIds::GroupParameters);
    ASSERT_TRUE(exportShown);
    // The group's window now offers the two, Release first.
    group->showGUI(ModuleWindow::handleOf(window));
    auto* groupWindow = dynamic_cast<ModuleWindow*>(group->getWindow());
    ASSERT_NE(groupWindow, nullptr);
    GUIGeneric* panel = findPanel(groupWindow);
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> shown;
    // Entries with a negative id are passed over, because the id is used as an index into the
    // group's parameters.
    for (const auto& [id, entry] : panel->parameterTable())
        if (id >= 0)
            shown.push_back(group->getParameter(id)->getName());
    EXPECT_EQ(shown, (std::vector<std::string>{"Release", "Attack"}));
    screenshot(groupWindow, "app-group-window-with-exports");
    group->closeGUI();

    // Lock the gain's amplitude from its window's "Lock".
    gain->showGUI(ModuleWindow::handleOf(window));
    auto* gainWindow = dynamic_cast<ModuleWindow*>(gain->getWindow());
    ASSERT_NE(gainWindow, nullptr);
    onNextDialog([&](wxDialog* opened) {
        auto* dialog = dynamic_cast<LockedParametersDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        selectTreeItem(dialog->tree, "Amplitude");
        pressIn(dialog, LockedParametersDialog::kAddId);
        screenshot(dialog, "app-locked-parameters-dialog");
        pressIn(dialog, wxID_OK);
    });
    pressIn(gainWindow, ModuleWindow::LockId);

    // A user range on the follower's attack from its window's "Params".
    follower->showGUI(ModuleWindow::handleOf(window));
    auto* followerWindow = dynamic_cast<ModuleWindow*>(follower->getWindow());
    ASSERT_NE(followerWindow, nullptr);
    onNextDialog([&](wxDialog* opened) {
        auto* dialog = dynamic_cast<ParameterPropertiesDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        const long row = listRow(dialog->parameterList, "Attack");
        ASSERT_GE(row, 0);
        // The row is selected before the fields are filled, so that 10 and 100 are applied to
        // Attack and not to another parameter.
        dialog->parameterList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dialog->minField->ChangeValue("10");
        dialog->maxField->ChangeValue("100");
        pressIn(dialog, ParameterPropertiesDialog::kApplyId);
        screenshot(dialog, "app-parameter-properties-dialog");
        pressIn(dialog, wxID_OK);
    });
    pressIn(followerWindow, ModuleWindow::ParamsId);
    gain->closeGUI();
    follower->closeGUI();

    const std::string path = folder / "parameters.nodlet";
    ASSERT_TRUE(window->savePatch(path, false));
    ASSERT_TRUE(window->openPatch(path));
    // Opening the patch replaced every module, so group, follower and gain are all looked up again
    // before they are used.
    group = childOfType<NodletGroup>(*document->getRoot());
    ASSERT_NE(group, nullptr);
    follower = childNamedType(*group, "com.tarvik.EnvelopeFollower");
    gain = childNamedType(*group, "com.tarvik.Gain");
    ASSERT_TRUE(follower && gain);
    auto* first = dynamic_cast<VirtualParameter*>(group->getParameter(0));
    auto* second = dynamic_cast<VirtualParameter*>(group->getParameter(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getName(), "Release");
    // Asks the reopened follower for the parameter with the target's id and compares pointers.
    // This shows that the export leads to the live module in the new patch, which an equal name
    // would not prove.
    EXPECT_EQ(first->getTarget(), follower->getParameter(first->getTarget()->getId()));
    EXPECT_EQ(first->getTarget()->getName(), "Release");
    EXPECT_EQ(second->getName(), "Attack");
    Parameter* amplitude = nullptr;
    Parameter* attack = nullptr;
    std::vector<Parameter*> parameters;
    // Both calls add to the same vector, so the loop checks the owner as well as the name to keep
    // parameters of the two modules apart.
    gain->getParameters(parameters);
    follower->getParameters(parameters);
    for (Parameter* p : parameters) {
        if (p->getOwnerModule() == gain && p->getName() == "Amplitude")
            amplitude = p;
        if (p->getOwnerModule() == follower && p->getName() == "Attack")
            attack = p;
    }
    ASSERT_TRUE(amplitude && attack);
    EXPECT_TRUE(amplitude->isLockedForRandom());
    // Attack was given a range but no lock, so this shows that the lock was saved for Amplitude
    // alone and did not spread to other exported or edited parameters.
    EXPECT_FALSE(attack->isLockedForRandom());
    EXPECT_DOUBLE_EQ(attack->getUserMin(), 10.0);
    EXPECT_DOUBLE_EQ(attack->getUserMax(), 100.0);
}

} // namespace tarvik::test::parameter_windows_test
