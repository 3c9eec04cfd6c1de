/*
 * Lets the user pick two entries from the same list and hands back their indexes. The picks are
 * copied into from and to only on OK, so after a cancel both still hold -1.
 */
#include "widgets/midifilters/SelectRangeDialog.h"

#include "widgets/WindowHelpers.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tarvik {

SelectRangeDialog::SelectRangeDialog(wxWindow* parent, const std::vector<std::string>& labels)
    : ModalDialog(parent, _("Select Range").utf8_string(), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    applySkinBackground(this);
    wxArrayString entries;
    for (const std::string& label : labels)
        entries.Add(wxString::FromUTF8(label));

    auto* row = new wxFlexGridSizer(4, 5, 5);
    row->Add(new StaticText(this, wxID_ANY, _("From ")), 0, wxALIGN_CENTER_VERTICAL);
    fromChoice = new Choice(this, wxID_ANY);
    fromChoice->Append(entries);
    row->Add(fromChoice, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new StaticText(this, wxID_ANY, _("To ")), 0, wxALIGN_CENTER_VERTICAL);
    toChoice = new Choice(this, wxID_ANY);
    toChoice->Append(entries);
    row->Add(toChoice, 0, wxALIGN_CENTER_VERTICAL);
    // With 129 labels this preselects 0 and 128, the whole list. An empty list has no valid index
    // to select.
    if (!entries.empty()) {
        fromChoice->SetSelection(0);
        toChoice->SetSelection(int(entries.size()) - 1);
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALL, 5);
    column->Add(DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    SetSizer(column);
    fitToContents(true);

    // onOK does not skip the event, so the default OK handling does not run and onOK has to close
    // the dialog itself.
    Bind(wxEVT_BUTTON, &SelectRangeDialog::onOK, this, wxID_OK);
}

void SelectRangeDialog::onOK(wxCommandEvent&)
{
    // The picks are stored as made, so from may be greater than to; MIDITableEdits::range puts
    // them in order.
    from = fromChoice->GetSelection();
    to = toChoice->GetSelection();
    EndModal(wxID_OK);
}

} // namespace tarvik
