#pragma once
#include "widgets/dialogs/ModalDialog.h"

class wxListCtrl;
class wxPanel;
class wxSizer;

namespace tarvik {

class Nodlet;

// What the module's preset dialogs share: the list of presets ("Preset
// Name" first), one action button beside it, a line, then Cancel and OK;
// Cancel changes nothing. A subclass adds its columns and rows, then calls
// finishLayout. GUI thread only.
class PresetListDialog : public ModalDialog {
public:
    static constexpr int kListId = 10000;

    void onCancel(wxCommandEvent& event);

    Nodlet* module;
    wxListCtrl* list = nullptr;

protected:
    PresetListDialog(wxWindow* parent, const std::string& title, Nodlet* module, int actionId,
                     const wxString& actionLabel);

    // Fits the dialog to the panel and centres it on its parent.
    void finishLayout();

private:
    wxPanel* panel_ = nullptr;
    wxSizer* layout_ = nullptr;  // the panel's, set by finishLayout
};

} // namespace tarvik
