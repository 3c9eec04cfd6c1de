/*
 * Exercises three modal dialogs that edit parameters: which ones randomizing leaves alone, the
 * range and mutation settings of a single one, and which ones a group exports to the outside. The
 * tests work on the dialogs' own widgets, send commands by id and then read the module or group
 * back. The dialogs differ in when they write: the lock and export dialogs hold their changes
 * until OK, while the properties dialog writes on Apply and Reset, so Cancel there takes nothing
 * back. Many steps run before a dialog is shown; a callback given to the modal run finishes it.
 */
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "support/GroupTestSupport.h"
#include "support/TestModule.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/dialogs/SingleChoiceDialog.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/parameters/LockedParametersDialog.h"
#include "widgets/parameters/ParameterPropertiesDialog.h"
#include "widgets/parameters/VirtualParametersDialog.h"

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

namespace tarvik::test::parameter_dialogs_test {

// Lockable parameters, a string, a media-pool shortcut (kind 8) and the
// built-in ones with negative ids.
class PanelModule : public TestModule {
public:
    PanelModule() : TestModule("com.tarvik.test.Panel", "Panel")
    {
        // The export dialog's tree shows this instance name, not the "Panel" given to the
        // constructor.
        setInstanceName("Filter");
        flags(Nodlet::FlagPresets | Nodlet::FlagRandomize);
        addReal("Cutoff", 5.0, 0.0, 10.0);   // 0
        addText("Label", "x");                // 1
        addReal("Resonance", 0.5, 0.0, 1.0);  // 2
        addInt("Mode", 1, 0, 3);              // 3
        // Offered for export, but absent from the lists of the lock and properties dialogs, as the
        // string is.
        addParameter(new Parameter(this, 4, "Sample", 0.0, 0.0, 1.0, 0.1, 8, true, "", 2, 0));
    }
};

// Reads only the direct children of the root, in display order. In the lock dialog these are
// parameters; in the export dialog they are modules, whose parameters lie one level deeper.
std::vector<std::string> treeLabels(wxTreeCtrl* tree)
{
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(tree->GetRootItem(), cookie); child.IsOk();
         child = tree->GetNextChild(tree->GetRootItem(), cookie))
        out.push_back(tree->GetItemText(child).utf8_string());
    return out;
}

std::vector<std::string> column(wxListCtrl* list, int col)
{
    std::vector<std::string> out;
    for (long row = 0; row < list->GetItemCount(); ++row)
        out.push_back(list->GetItemText(row, col).utf8_string());
    return out;
}

// Returns the first direct child with this label, or an invalid item when there is none.
wxTreeItemId childLabelled(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::string& label)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie))
        if (tree->GetItemText(child).utf8_string() == label)
            return child;
    return {};
}

// Makes the selection exactly the given rows. Every row is cleared first, so an empty list
// deselects everything.
void selectRows(wxListCtrl* list, std::initializer_list<long> rows)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    for (long row : rows)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Sends the command straight to the dialog, and it is handled before the call returns, so checks
// can follow at once. The button itself takes no part, which is why the tests check its enabled
// state separately.
void press(wxWindow* dialog, int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    dialog->GetEventHandler()->ProcessEvent(command);
}

using LockedParametersTest = GuiTest;

TEST_F(LockedParametersTest, ListsOnlyLockableParametersAndWritesFlagsOnlyOnOK)
{
    PanelModule module;
    module.getParameter(2)->setLockedForRandom(true);
    module.getParameter(1)->setLockedForRandom(true);  // a string: never listed
    {
        LockedParametersDialog dialog(frame, &module);
        // The tree holds what is still unlocked and the list what is locked, so together they show
        // each lockable parameter once.
        EXPECT_EQ(treeLabels(dialog.tree), (std::vector<std::string>{"Cutoff", "Mode"}));
        EXPECT_EQ(column(dialog.list, 0), (std::vector<std::string>{"Resonance"}));
        // Nothing is selected in the tree yet, so only the buttons that move everything are on.
        EXPECT_FALSE(dialog.addButton->IsEnabled());
        EXPECT_TRUE(dialog.addAllButton->IsEnabled());
        EXPECT_TRUE(dialog.removeAllButton->IsEnabled());

        // Selecting the root alone leaves Add off; with a parameter it is on.
        dialog.tree->SelectItem(dialog.tree->GetRootItem());
        EXPECT_FALSE(dialog.addButton->IsEnabled());
        dialog.tree->SelectItem(childLabelled(dialog.tree, dialog.tree->GetRootItem(), "Mode"));
        EXPECT_TRUE(dialog.addButton->IsEnabled());
        press(&dialog, LockedParametersDialog::kAddId);
        EXPECT_EQ(column(dialog.list, 0), (std::vector<std::string>{"Resonance", "Mode"}));

        // Resonance out and back in, Mode out: back in the tree at its id place.
        selectRows(dialog.list, {0, 1});
        press(&dialog, LockedParametersDialog::kRemoveId);
        EXPECT_EQ(treeLabels(dialog.tree), (std::vector<std::string>{"Cutoff", "Resonance", "Mode"}));
        EXPECT_FALSE(dialog.removeAllButton->IsEnabled());
        dialog.tree->UnselectAll();
        dialog.tree->SelectItem(childLabelled(dialog.tree, dialog.tree->GetRootItem(), "Resonance"));
        press(&dialog, LockedParametersDialog::kAddId);
        // Everything above worked on a dialog not yet shown. It is shown here, and the callback
        // ends it with OK.
        EXPECT_EQ(runModal(dialog,
                           [&] {
                               screenshot(&dialog, "locked-parameters-dialog");
                               press(&dialog, wxID_OK);
                           }),
                  wxID_OK);
    }
    // Only the list as it stood at OK counts: Resonance left and came back, so it stays locked,
    // and Mode went in and out, so it was never locked.
    EXPECT_TRUE(module.getParameter(2)->isLockedForRandom());
    EXPECT_FALSE(module.getParameter(3)->isLockedForRandom());
    EXPECT_FALSE(module.getParameter(0)->isLockedForRandom());

    // Cancel after moving everything changes nothing.
    {
        LockedParametersDialog dialog(frame, &module);
        // The dialog starts from the flags just written, with Resonance locked, so this moves
        // Cutoff and Mode over.
        press(&dialog, LockedParametersDialog::kAddAllId);
        EXPECT_TRUE(treeLabels(dialog.tree).empty());
        EXPECT_FALSE(dialog.addAllButton->IsEnabled());
        EXPECT_EQ(runModal(dialog, [&] { press(&dialog, wxID_CANCEL); }), wxID_CANCEL);
    }
    EXPECT_FALSE(module.getParameter(0)->isLockedForRandom());
    EXPECT_TRUE(module.getParameter(2)->isLockedForRandom());
}

using ParameterPropertiesTest = GuiTest;

TEST_F(ParameterPropertiesTest, SelectionLoadsTheFieldsApplyShowsWhatIsStoredResetRestores)
{
    PanelModule module;
    // Sets the user maximum apart from the parameter's own limit of 10, so the field (1.0) and the
    // range label (10.0) cannot be mistaken for each other.
    module.getParameter(0)->setUserMax(1.0);
    ParameterPropertiesDialog dialog(frame, &module);
    EXPECT_EQ(column(dialog.parameterList, 0), (std::vector<std::string>{"Cutoff", "Resonance", "Mode"}));
    // "0" is the placeholder shown without a selection. A loaded bound of zero reads "0.0", so the
    // two can be told apart below.
    EXPECT_EQ(dialog.minField->GetValue(), "0");
    EXPECT_EQ(dialog.minRangeLabel->GetLabel(), "");
    for (wxWindow* control : std::initializer_list<wxWindow*>{dialog.minField, dialog.lockedCheck,
                                                              dialog.applyButton, dialog.resetAllButton})
        EXPECT_FALSE(control->IsEnabled());

    const int result = runModal(dialog, [&] {
        selectRows(dialog.parameterList, {0});
        ASSERT_EQ(dialog.selectedRows, (std::vector<int64_t>{0}));
        EXPECT_EQ(dialog.minField->GetValue(), "0.0");
        EXPECT_EQ(dialog.maxField->GetValue(), "1.0");
        EXPECT_EQ(dialog.maxRangeLabel->GetLabel(), "10.0");
        EXPECT_TRUE(dialog.applyButton->IsEnabled());
        EXPECT_FALSE(dialog.applyAllButton->IsEnabled());  // no presets

        // 0..1 -> 2..3 stores and shows 2..3.
        dialog.minField->ChangeValue("2");
        // The new minimum of 2 lies above the old maximum of 1, so the two fields have to be taken
        // as a pair. Held against the old maximum alone, the 2 would not fit.
        dialog.maxField->ChangeValue("3");
        // The field is in percent and stops at 100, which the parameter stores as a factor of 1.0.
        dialog.mutationField->ChangeValue("150");
        dialog.lockedCheck->SetValue(true);
        press(&dialog, ParameterPropertiesDialog::kApplyId);
        // Apply loads the fields again from the parameter, which turns the typed "2" into "2.0"
        // and the "150" into "100.0".
        EXPECT_EQ(dialog.minField->GetValue(), "2.0");
        EXPECT_EQ(dialog.maxField->GetValue(), "3.0");
        EXPECT_EQ(dialog.mutationField->GetValue(), "100.0");
        EXPECT_DOUBLE_EQ(module.getParameter(0)->getUserMin(), 2.0);
        EXPECT_DOUBLE_EQ(module.getParameter(0)->getUserMax(), 3.0);
        EXPECT_DOUBLE_EQ(module.getParameter(0)->getMutationFactor(), 1.0);
        EXPECT_TRUE(module.getParameter(0)->isLockedForRandom());
        screenshot(&dialog, "parameter-properties-dialog");

        // Reset writes at once, without an Apply. It goes back to the parameter's full range, so
        // the maximum becomes 10.0 and not the 1.0 set at the start of the test.
        press(&dialog, ParameterPropertiesDialog::kResetId);
        EXPECT_EQ(dialog.minField->GetValue(), "0.0");
        EXPECT_EQ(dialog.maxField->GetValue(), "10.0");
        EXPECT_EQ(dialog.mutationField->GetValue(), "10.0");
        EXPECT_FALSE(dialog.lockedCheck->GetValue());
        EXPECT_FALSE(module.getParameter(0)->isLockedForRandom());
        EXPECT_EQ(dialog.maxRangeLabel->GetLabel(), "10.0");

        // With nothing selected the fields return to their placeholders and Apply goes off again.
        selectRows(dialog.parameterList, {});
        EXPECT_TRUE(dialog.selectedRows.empty());
        EXPECT_EQ(dialog.maxField->GetValue(), "0");
        EXPECT_EQ(dialog.incrementLabel->GetLabel(), " ");
        EXPECT_FALSE(dialog.applyButton->IsEnabled());
        press(&dialog, wxID_CANCEL);
    });
    // Cancel keeps what was applied.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_DOUBLE_EQ(module.getParameter(0)->getUserMax(), 10.0);
}

// Builds a group "Voice" that holds two modules, the Filter with many parameters and the LFO with
// a single one of its own. The difference matters for the names that exported parameters get.
class ExportedParametersTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        group = std::make_unique<NodletGroup>(nullptr);
        group->init(&context, &dsp);
        group->setInstanceName("Voice");
        filter = new PanelModule;
        filter->init(&context, &dsp);
        group->addNodlet(filter);
        lfo = new TestModule("com.tarvik.test.LFO", "LFO");
        lfo->setInstanceName("LFO");
        lfo->addReal("Rate", 1.0, 0.0, 10.0);
        lfo->init(&context, &dsp);
        group->addNodlet(lfo);
        // Starts from 0 so that the 1 written by OK can be told from a value left untouched by
        // Cancel.
        group->setParameterInt(group->getParameter(Nodlet::ParamNumColumns), 0);
    }
    void TearDown() override
    {
        // The group is deleted before the base teardown, while the context and DSP data it was
        // initialised with still exist.
        group.reset();
        GuiTest::TearDown();
    }
    // Exports one parameter by way of the tree: finds the module by its instance name, then the
    // parameter below it, and adds it as the only selected item. The new row goes to the end of
    // the list.
    void addFromTree(VirtualParametersDialog& dialog, const std::string& module, const std::string& parameter)
    {
        wxTreeCtrl* tree = dialog.tree;
        const wxTreeItemId item = childLabelled(tree, childLabelled(tree, tree->GetRootItem(), module), parameter);
        ASSERT_TRUE(item.IsOk()) << parameter;
        tree->UnselectAll();
        tree->SelectItem(item);
        press(&dialog, VirtualParametersDialog::kAddId);
    }

    // Declared before the group, as members are destroyed in reverse order and the group holds
    // modules initialised with both of these.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    GroupContext context{&dsp};
    std::unique_ptr<NodletGroup> group;
    // Plain pointers to modules handed to the group. They must not be used after the teardown has
    // reset it.
    PanelModule* filter = nullptr;
    TestModule* lfo = nullptr;
};

TEST_F(ExportedParametersTest, AddMoveRenameAndChooseAControlThenOKExportsExactlyTheList)
{
    VirtualParametersDialog dialog(frame, group.get());
    // The choice counts from one column, so a stored 0 already shows as "1".
    EXPECT_EQ(dialog.columnsChoice->GetStringSelection(), "1");  // "Num Columns" 0
    addFromTree(dialog, "Filter", "Cutoff");
    addFromTree(dialog, "LFO", "Rate");  // the LFO's only parameter: its name
    dialog.sourceNames = false;
    EXPECT_EQ(column(dialog.list, 1), (std::vector<std::string>{"Cutoff", "LFO"}));
    EXPECT_EQ(dialog.entries[1]->id, 1);
    EXPECT_TRUE(treeLabels(dialog.tree) == (std::vector<std::string>{"Filter", "LFO"}));

    // Down on the first row: the rows change places and keep their ids.
    selectRows(dialog.list, {0});
    press(&dialog, VirtualParametersDialog::kDownId);
    EXPECT_EQ(column(dialog.list, 1), (std::vector<std::string>{"LFO", "Cutoff"}));
    // Ids belong to the position and not to the parameter: the LFO's Rate was added second with id
    // 1 and has id 0 after the move.
    EXPECT_EQ(dialog.entries[0]->id, 0);
    EXPECT_EQ(dialog.entries[0]->source, lfo->getParameter(0));

    selectRows(dialog.list, {1});
    dialog.renameSelected("Brightness");
    // Has to be set up before the command below, which opens a modal dialog and does not return
    // until that is closed.
    onNextDialog([](wxDialog* opened) {
        auto* choice = dynamic_cast<SingleChoiceDialog*>(opened);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->GetTitle(), "GUI Control Selection");
        screenshot(choice, "gui-control-selection-dialog");
        // The position in the list is not the number that is stored: entry 7 comes out as GUI kind
        // 13 after the export.
        choice->listBox->SetSelection(7);  // "Large Label"
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        choice->GetEventHandler()->ProcessEvent(ok);
    });
    press(&dialog, VirtualParametersDialog::kGuiControlId);
    EXPECT_EQ(column(dialog.list, 2)[1], "Label (Large)");

    // The s key switches to source names for what is exported next.
    EXPECT_TRUE(dialog.switchNaming('s'));
    EXPECT_EQ(dialog.hintText->GetLabel(), "Defaults to source names, press p for parameter names");
    addFromTree(dialog, "Filter", "Resonance");
    // With source names in force, Resonance takes the name of its module, although that module has
    // other parameters too.
    EXPECT_EQ(column(dialog.list, 1)[2], "Filter");
    // Taken out again: back under its module at its id place, own name.
    selectRows(dialog.list, {2});
    press(&dialog, VirtualParametersDialog::kRemoveId);
    std::vector<std::string> filterRows;
    const wxTreeItemId filterItem = childLabelled(dialog.tree, dialog.tree->GetRootItem(), "Filter");
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = dialog.tree->GetFirstChild(filterItem, cookie); child.IsOk();
         child = dialog.tree->GetNextChild(filterItem, cookie))
        filterRows.push_back(dialog.tree->GetItemText(child).utf8_string());
    // Cutoff is missing because it is still in the export list, while Resonance is back between
    // Label and Mode. The built-in parameters come first.
    EXPECT_EQ(filterRows, (std::vector<std::string>{"Open UI", "Preset Number", "Mutate", "Randomize", "Label", "Resonance",
                                                    "Mode", "Sample"}));
    // Marks how many notifications were recorded before OK, so that only those caused by the
    // export are counted at the end.
    const size_t before = context.kinds().size();
    EXPECT_EQ(runModal(dialog,
                       [&] {
                           screenshot(&dialog, "exported-parameters-dialog");
                           press(&dialog, wxID_OK);
                       }),
              wxID_OK);
    // The exported parameters take the row positions as their ids: the LFO's Rate is 0 and the
    // renamed Cutoff is 1. Resonance was taken out again, so id 2 must not exist.
    auto* first = dynamic_cast<VirtualParameter*>(group->getParameter(0));
    auto* second = dynamic_cast<VirtualParameter*>(group->getParameter(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getTarget(), lfo->getParameter(0));
    EXPECT_EQ(second->getTarget(), filter->getParameter(0));
    EXPECT_EQ(second->getName(), "Brightness");
    EXPECT_EQ(second->getGUIKind(), 13);
    EXPECT_EQ(group->getParameter(2), nullptr);
    int columns = 0;
    group->getParameter(Nodlet::ParamNumColumns)->getValue(columns);
    // The choice was never touched, yet OK writes the column count it showed.
    EXPECT_EQ(columns, 1);
    auto kinds = context.kinds();
    // Two rows were exported, but the notification of kind 1 goes out just once.
    EXPECT_EQ(std::count(kinds.begin() + static_cast<long>(before), kinds.end(), 1u), 1);
}

TEST_F(ExportedParametersTest, CancelLeavesTheGroupAndAnImmediateOKTakesNoControl)
{
    {
        VirtualParametersDialog dialog(frame, group.get());
        addFromTree(dialog, "Filter", "Cutoff");
        // Accepts the control selection without choosing anything, so the entry that was
        // preselected is what gets taken.
        onNextDialog([](wxDialog* opened) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            opened->GetEventHandler()->ProcessEvent(ok);
        });
        selectRows(dialog.list, {0});
        press(&dialog, VirtualParametersDialog::kGuiControlId);
        EXPECT_EQ(dialog.entries[0]->guiKind, 0);  // the first entry is preselected
        EXPECT_EQ(column(dialog.list, 2)[0], "No GUI");
        EXPECT_EQ(runModal(dialog, [&] { press(&dialog, wxID_CANCEL); }), wxID_CANCEL);
    }
    std::vector<Parameter*> parameters;
    group->getParameters(parameters);
    // Looks at each parameter of the group, whatever its id: not one may be an exported one,
    // although a row was in the list at Cancel.
    for (Parameter* p : parameters)
        EXPECT_EQ(dynamic_cast<VirtualParameter*>(p), nullptr);
    // Starts at -1, so the 0 checked below can only come from the parameter.
    int columns = -1;
    group->getParameter(Nodlet::ParamNumColumns)->getValue(columns);
    EXPECT_EQ(columns, 0);
}

} // namespace tarvik::test::parameter_dialogs_test
