/*
 * Asks the user to confirm a list of skins and to pick where they go. The radio rows are made from
 * domains_ in order, so a row number is also a position in domains_, and onOK uses this to turn
 * the picked row into a domain index. The caller reads selectedDomain after ShowModal has returned
 * wxID_OK.
 */
#include "app/preferences/SkinInstallDialog.h"

#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

SkinInstallDialog::SkinInstallDialog(wxWindow* parent, const std::vector<std::string>& names,
                                     const std::vector<int>& domains)
    : ModalDialog(parent, _("Skins Install").utf8_string()), domains_(domains)
{
    wxString text = _("The following skins will be installed: ");
    for (const std::string& name : names)
        text << "\n" << wxString::FromUTF8(name);
    const wxString allLabels[] = {_("Current user"), _("All users"), _("Network")};
    wxArrayString labels;
    // Each domain indexes allLabels, so it must be 0 to 2; {0, 2} gives the rows "Current user"
    // and "Network".
    for (int domain : domains_)
        labels.Add(allLabels[domain]);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new StaticText(this, wxID_ANY, text), 0, wxALL, 5);
    radio_ = new wxRadioBox(this, wxID_ANY, _("Install for"), wxDefaultPosition, wxSize(150, 100), labels, 1,
                            wxRA_SPECIFY_COLS);
    radio_->SetSelection(0);
    column->Add(radio_, 0, wxALL, 5);
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new PButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    buttons->Add(new PButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(column);
    fitToContents(true);
    if (GetSize().y < 50)
        SetSize(GetSize().x, 50);

    // The handlers listen for wxEVT_MENU under the buttons' ids; a plain wxButton sends
    // wxEVT_BUTTON and would not reach them.
    Bind(wxEVT_MENU, &SkinInstallDialog::onOK, this, wxID_OK);
    Bind(wxEVT_MENU, &SkinInstallDialog::onCancel, this, wxID_CANCEL);
}

void SkinInstallDialog::onOK(wxCommandEvent&)
{
    const int choice = radio_->GetSelection();
    // With domains {0, 2}, row 1 gives domain 2; no selection (-1) falls back to 0.
    selected_ = choice >= 0 && choice < static_cast<int>(domains_.size()) ? domains_[choice] : 0;
    EndModal(wxID_OK);
}

void SkinInstallDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
