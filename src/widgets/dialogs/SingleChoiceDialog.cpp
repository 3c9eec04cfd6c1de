/*
 * Fills a list box from the given choices and reports the picked row as an index into them. The OK
 * button and a double click both end in onOK, which reads the row from the list box before ending
 * the modal loop. Cancel does not pass through onOK, so selection then stays -1.
 */
#include "widgets/dialogs/SingleChoiceDialog.h"

#include "widgets/GuiFonts.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

SingleChoiceDialog::SingleChoiceDialog(wxWindow* parent, const std::string& title, const std::string& prompt,
                                       const std::vector<wxString>& choices)
    : ModalDialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, ListSize)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(DialogLayout::promptSizer(this, wxString::FromUTF8(prompt)), 0, wxALL, 10);

    wxArrayString items;
    for (const wxString& choice : choices)
        items.Add(choice);
    listBox = new wxListBox(this, kListId, wxDefaultPosition, wxSize(200, 300), items, wxLB_SINGLE);
    listBox->SetFont(GuiFonts::smallSystemFont());
    // Row 0 exists only in a filled list; with no choices nothing is selected and OK yields -1.
    if (!choices.empty())
        listBox->SetSelection(0);
    // Proportion 1 gives the list the spare height, while the other rows keep theirs.
    column->Add(listBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 15);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    SetSizer(column);
    fitToContents(true);
    listBox->SetFocus();

    Bind(wxEVT_BUTTON, &SingleChoiceDialog::onOK, this, wxID_OK);
    Bind(wxEVT_LISTBOX_DCLICK, &SingleChoiceDialog::onListDoubleClick, this, kListId);
}

void SingleChoiceDialog::onOK(wxCommandEvent&)
{
    selection = listBox->GetSelection();
    EndModal(wxID_OK);
}

void SingleChoiceDialog::onListDoubleClick(wxCommandEvent& event)
{
    onOK(event);
}

} // namespace tarvik
