#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <cstdint>
#include <map>
#include <vector>

class CheckBox;
class TextBox;
class wxListCtrl;
class wxListEvent;
class wxSizer;
class wxStaticText;

namespace tarvik {

class Nodlet;
class PButton;
class Parameter;

// "Parameters properties": the user range, mutation factor and lock of the
// selected parameters of one module. Apply and Reset write at once (and,
// from the "All Presets" buttons, into every preset); OK applies once more,
// Cancel keeps what was applied. None of it is undoable; it is saved with
// the patch. GUI thread only; the module must stay in place while it runs.
class ParameterPropertiesDialog : public ModalDialog {
public:
    enum ControlId : int {
        kListId = 1001,
        kApplyId = 1002,
        kResetId = 1003,
        kApplyAllId = 1004,
        kResetAllId = 1005,
    };

    ParameterPropertiesDialog(wxWindow* parent, Nodlet* module);
    ~ParameterPropertiesDialog() override;

    // Ids >= 0, not strings, not media-pool shortcuts, named.
    static bool isListed(const Parameter& parameter);

    wxSizer* buildLayout();
    void apply(wxCommandEvent& event);
    void reset(wxCommandEvent& event);
    void onApplyToAllPresets(wxCommandEvent& event);
    void onResetAllPresets(wxCommandEvent& event);
    void onOK(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onParameterSelected(wxListEvent& event);
    void onParameterDeselected(wxListEvent& event);

    wxSizer* topSizer = nullptr;
    wxListCtrl* parameterList = nullptr;
    PButton* applyButton = nullptr;
    PButton* applyAllButton = nullptr;
    PButton* resetButton = nullptr;
    PButton* resetAllButton = nullptr;
    TextBox* minField = nullptr;
    TextBox* maxField = nullptr;
    TextBox* mutationField = nullptr;
    wxStaticText* minRangeLabel = nullptr;
    wxStaticText* maxRangeLabel = nullptr;
    wxStaticText* incrementLabel = nullptr;
    CheckBox* lockedCheck = nullptr;
    std::vector<int64_t> selectedRows;
    std::map<int64_t, Parameter*> rowParameters;
    Nodlet* module;
    bool allPresets = false;

private:
    void enableControls(bool enable);
};

} // namespace tarvik
