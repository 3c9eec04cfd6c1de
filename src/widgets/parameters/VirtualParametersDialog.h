#pragma once
#include "widgets/dialogs/ModalDialog.h"
#include "widgets/parameters/ExportEntry.h"
#include "widgets/parameters/TreeItemOrder.h"

#include <wx/treebase.h>

#include <map>
#include <vector>

class Choice;
class wxListCtrl;
class wxListEvent;
class wxSizer;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;

namespace tarvik {

class NodletGroup;
class PButton;
class Parameter;
class ParameterSource;

// The tree item data of an inner parameter (not owned).
class ParamItemData : public wxTreeItemData {
public:
    explicit ParamItemData(Parameter* p) : parameter(p) {}
    Parameter* parameter;
};

// "Exported group parameters": which inner parameters a group offers as its
// own, under which names, in which order (the order of their ids), with
// which GUI control, and in how many columns. The tree holds the inner
// parameters not exported, the list the exported ones; nothing reaches the
// group before OK, which applies every difference in one pass (not
// undoable; saved with the patch) and posts instance event 1. GUI thread
// only; the group must stay in place while the dialog runs.
class VirtualParametersDialog : public ModalDialog {
public:
    enum ControlId : int {
        kListId = 10000,
        kTreeId = 10001,
        kAddId = 10002,
        kUpId = 10003,
        kDownId = 10004,
        kRemoveId = 10005,
        kRenameId = 10006,
        kGuiControlId = 10007,
        kColumnsId = 10008,
    };

    VirtualParametersDialog(wxWindow* parent, NodletGroup* group);
    ~VirtualParametersDialog() override;

    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onAdd(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);
    void onRename(wxCommandEvent& event);
    void onGuiControl(wxCommandEvent& event);
    void onUp(wxCommandEvent& event);
    void onDown(wxCommandEvent& event);
    void onListItemSelected(wxListEvent& event);
    void onListItemDeselected(wxListEvent& event);
    void onTreeSelectionChanged(wxTreeEvent& event);
    void onListItemActivated(wxListEvent& event);
    void onTreeItemActivated(wxTreeEvent& event);
    void onTreeKeyDown(wxTreeEvent& event);
    void onListKeyDown(wxListEvent& event);

    void addSelected();
    void remove();
    // The parts of onRename and onGuiControl after their prompts: every
    // selected row from the first on takes the name or the offered kind.
    void renameSelected(const std::string& name);
    void setSelectedGuiKind(int kind);
    // Switches the naming rule ('P' parameter names, 'S' source names).
    bool switchNaming(int keyCode);

    std::map<wxTreeItemId, Parameter*, TreeItemOrder> treeParameters;
    std::map<ParameterSource*, wxTreeItemId> moduleItems;
    std::vector<ExportEntry*> entries;
    NodletGroup* group;
    wxTreeCtrl* tree = nullptr;
    wxListCtrl* list = nullptr;
    PButton* addButton = nullptr;
    PButton* removeButton = nullptr;
    PButton* upButton = nullptr;
    PButton* downButton = nullptr;
    PButton* renameButton = nullptr;
    PButton* guiControlButton = nullptr;
    Choice* columnsChoice = nullptr;
    bool structureChanged = false;
    bool refreshWindow = false;
    bool sourceNames = false;
    wxStaticText* hintText = nullptr;

private:
    // The constructor's steps: tree, add/remove, list, side buttons and hint
    // in one row; then the handlers.
    wxSizer* buildBody(wxWindow* panel);
    wxSizer* buildSideButtons(wxWindow* panel);
    void bindEvents();
    long firstSelectedRow() const;
    void writeRow(long row);
    void fillList();
    void fillTree();
    void moveRow(long from, long to);
};

} // namespace tarvik
