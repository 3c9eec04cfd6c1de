#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <cstdint>
#include <set>

class wxListCtrl;

namespace tarvik {

class Nodlet;

// "Delete Presets" (the window's "Remove multiple"): "Delete" takes the
// selected rows out of the list; only OK deletes those presets from the
// module, highest index first, so the lower indexes stay valid.
// GUI thread only.
class DeletePresetsDialog : public ModalDialog {
public:
    static constexpr int kListId = 10000;
    static constexpr int kDeleteId = 10001;

    DeletePresetsDialog(wxWindow* parent, Nodlet* module);

    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);

    Nodlet* module;
    wxListCtrl* list = nullptr;
    std::set<uint32_t> chosenForDeletion;
};

} // namespace tarvik
