#include "widgets/windows/DeletePresetsDialog.h"

#include "model/module/Nodlet.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

DeletePresetsDialog::DeletePresetsDialog(wxWindow* parent, Nodlet* m)
    : ModalDialog(parent, _("Delete Presets").utf8_string())
    , module(m)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    applySkinBackground(panel);
    auto* main = new wxFlexGridSizer(1, 5, 5);
    main->AddGrowableCol(0);
    main->AddGrowableRow(0);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    list = new wxListCtrl(panel, kListId, wxDefaultPosition, wxSize(350, 300), wxLC_REPORT, wxDefaultValidator,
                          "listCtrl");
    list->SetFont(GuiFonts::smallSystemFont());
    list->InsertColumn(0, _("Preset Name"), wxLIST_FORMAT_LEFT, 120);
    top->Add(list, 0, 0, 0);
    auto* side = new wxFlexGridSizer(1, 5, 5);
    side->Add(new PButton(panel, kDeleteId, _("Delete")), 0, wxALL, 5);
    top->Add(side, 0, wxALL, 5);
    main->Add(top, 0, wxALL, 5);
    main->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 1,
              wxEXPAND, 0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new PButton(panel, wxID_CANCEL, _("Cancel")), 0, wxALIGN_BOTTOM | wxALL, 5);
    buttons->Add(new PButton(panel, wxID_OK, _("OK")), 0, wxALIGN_BOTTOM | wxALL, 5);
    main->Add(buttons, 1, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const auto& presets = module->getPresets();
    for (size_t i = 0; i < presets.size(); ++i) {
        const long row = list->InsertItem(static_cast<long>(i), wxString::FromUTF8(presets[i]->getName()));
        list->SetItemData(row, static_cast<long>(i));
    }

    panel->SetSizer(main);
    main->Fit(panel);
    SetMinClientSize(panel->GetSize());
    SetClientSize(panel->GetSize());
    CentreOnParent(wxBOTH);
    if (GetPosition().y < 50)
        Move(GetPosition().x, 50);

    Bind(wxEVT_MENU, &DeletePresetsDialog::onOk, this, wxID_OK);
    Bind(wxEVT_MENU, &DeletePresetsDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_MENU, &DeletePresetsDialog::onDelete, this, kDeleteId);
}

void DeletePresetsDialog::onDelete(wxCommandEvent&)
{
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

void DeletePresetsDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
