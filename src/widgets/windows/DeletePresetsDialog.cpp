/*
 * Lists the module's presets and gathers the ones to delete by their index in the module. Each row
 * carries that index as item data, since row numbers shift as rows are taken out while the module
 * stays unchanged until OK.
 */
#include "widgets/windows/DeletePresetsDialog.h"

#include "model/module/Nodlet.h"

#include <wx/intl.h>
#include <wx/listctrl.h>

namespace tarvik {

DeletePresetsDialog::DeletePresetsDialog(wxWindow* parent, Nodlet* m)
    : PresetListDialog(parent, _("Delete Presets").utf8_string(), m, kDeleteId, _("Delete"))
{
    const auto& presets = module->getPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        const long row = list->InsertItem(static_cast<long>(i), wxString::FromUTF8(presets[i]->getName()));
        list->SetItemData(row, static_cast<long>(i));
    }

    finishLayout();
    Bind(wxEVT_MENU, &DeletePresetsDialog::onOk, this, wxID_OK);
    Bind(wxEVT_MENU, &DeletePresetsDialog::onDelete, this, kDeleteId);
}

void DeletePresetsDialog::onDelete(wxCommandEvent&)
{
    // The search restarts from the top after each removal, as the deletion moves the later rows up
    // by one.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        chosenForDeletion.insert(static_cast<uint32_t>(list->GetItemData(row)));
        list->DeleteItem(row);
    }
}

void DeletePresetsDialog::onOk(wxCommandEvent&)
{
    for (auto it = chosenForDeletion.rbegin(); it != chosenForDeletion.rend(); ++it)
        module->deletePreset(*it);
    chosenForDeletion.clear();
    EndModal(wxID_OK);
}

} // namespace tarvik
