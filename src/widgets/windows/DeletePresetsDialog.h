#pragma once
#include "widgets/windows/PresetListDialog.h"

#include <cstdint>
#include <set>

namespace tarvik {

// "Delete Presets" (the window's "Remove multiple"): "Delete" takes the
// selected rows out of the list; only OK deletes those presets from the
// module, highest index first, so the lower indexes stay valid.
// GUI thread only.
class DeletePresetsDialog : public PresetListDialog {
public:
    static constexpr int kDeleteId = 10001;

    DeletePresetsDialog(wxWindow* parent, Nodlet* module);

    void onOk(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);

    std::set<uint32_t> chosenForDeletion;
};

} // namespace tarvik
