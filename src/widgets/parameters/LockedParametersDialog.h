#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include "widgets/parameters/TreeItemOrder.h"

#include <wx/treebase.h>

#include <cstdint>
#include <map>
#include <vector>

class wxListCtrl;
class wxListEvent;
class wxTreeCtrl;
class wxTreeEvent;

namespace tarvik {

class Nodlet;
class PButton;
class Parameter;

// "Locked Parameters": which parameters of one module randomisation and
// mutation leave alone. The unlocked lockable parameters stand in a tree,
// the locked ones in a list; the user moves them between the two and only
// OK writes the flags (released ones first, so a parameter taken out and
// put back ends locked). Cancel changes nothing. The changes are not
// undoable; the flags are saved with the patch and its presets.
// GUI thread only; the module must stay in place while the dialog runs.
class LockedParametersDialog : public ModalDialog {
public:
    enum ControlId : int {
        kListId = 10000,
        kTreeId = 10001,
        kAddId = 10002,
        kAddAllId = 10003,
        kRemoveId = 10004,
        kRemoveAllId = 10005,
    };

    LockedParametersDialog(wxWindow* parent, Nodlet* module);
    ~LockedParametersDialog() override;

    // What randomisation and mutation may touch: id 0 or more, not a
    // media-pool shortcut (kind 8), not a string.
    static bool isLockable(const Parameter& parameter);

    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onAdd(wxCommandEvent& event);
    void onAddAll(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);
    void onRemoveAll(wxCommandEvent& event);
    void onLockedSelected(wxListEvent& event);
    void onLockedDeselected(wxListEvent& event);
    void onTreeSelectionChanged(wxTreeEvent& event);
    void onLockedActivated(wxListEvent& event);
    void onTreeActivated(wxTreeEvent& event);

    void addSelected();
    void removeSelected();
    // Puts the parameter back under the root before the first child with a
    // greater id; the caller records the item.
    wxTreeItemId insertInTree(Parameter* parameter);

    std::map<wxTreeItemId, Parameter*, TreeItemOrder> treeParameters;
    std::map<int64_t, Parameter*> lockedRows;
    std::vector<Parameter*> lockedParameters;
    std::vector<Parameter*> releasedParameters;
    Nodlet* module;
    wxTreeCtrl* tree = nullptr;
    wxListCtrl* list = nullptr;
    PButton* addButton = nullptr;
    PButton* removeButton = nullptr;
    PButton* addAllButton = nullptr;
    PButton* removeAllButton = nullptr;
    int64_t nextRowTag = 0;

private:
    // Appends the parameter as a list row with the next tag.
    void appendRow(Parameter* parameter);
    // Moves one tree item's parameter into the list.
    void lockItem(const wxTreeItemId& item);
    // Takes one row back into the tree (when it is still to be locked).
    void releaseRow(long row);
};

} // namespace tarvik
