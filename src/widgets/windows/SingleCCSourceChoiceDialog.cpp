/*
 * Asks for a MIDI source and a CC type together and remembers the type for each source name.
 * Selecting a source loads its stored type into the choice. onOK copies both controls into
 * selection and ccType for the caller and writes the type to the settings. A type is stored only
 * there, so one picked for a source is dropped when another source is selected before OK. Sources
 * with the same name share one stored type.
 */
#include "widgets/windows/SingleCCSourceChoiceDialog.h"

#include "platform/preferences/Settings.h"
#include "widgets/GuiFonts.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/windows/CCTypeChoiceDialog.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

SingleCCSourceChoiceDialog::SingleCCSourceChoiceDialog(wxWindow* parent, const std::vector<wxString>& names)
    : ModalDialog(parent, _("Select MIDI device").utf8_string(),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    auto* main = new wxFlexGridSizer(1, 0, 0);
    main->SetFlexibleDirection(wxBOTH);
    main->AddGrowableRow(1);
    main->AddGrowableCol(0);
    main->Add(DialogLayout::promptSizer(this, _("Learn parameters from which MIDI device?")), 0, wxALL, 10);

    wxArrayString items;
    for (const wxString& name : names)
        items.Add(name);
    listBox = new wxListBox(this, kListId, wxDefaultPosition, wxSize(200, 100), items, wxLB_SINGLE);
    listBox->SetFont(GuiFonts::smallSystemFont());
    // An empty list has no row 0 to select; selection then comes out as -1 on OK.
    if (!names.empty())
        listBox->SetSelection(0);
    main->Add(listBox, 1, wxEXPAND | wxLEFT | wxRIGHT, 15);
    main->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* row = new wxFlexGridSizer(2, 5, 5);
    row->Add(new StaticText(this, wxID_ANY, _("CC Type")), 1, wxALL, 5);
    const wxArrayString labels = CCTypeChoiceDialog::typeLabels();
    ccTypeChoice = new Choice(this, wxID_ANY);
    ccTypeChoice->Append(labels);
    // SetSelection on the list sends no selection event, so onListSelect does not run for the
    // first source and its type is loaded here.
    ccTypeChoice->SetSelection(names.empty() ? 0 : CCTypeChoiceDialog::storedType(names[0].utf8_string()));
    row->Add(ccTypeChoice, 0, wxALL, 5);
    main->Add(row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    main->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    main->Add(DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    SetSizer(main);
    fitToContents(true);
    listBox->SetFocus();

    Bind(wxEVT_BUTTON, &SingleCCSourceChoiceDialog::onOK, this, wxID_OK);
    // A double-click takes the same path as the OK button, so it stores the type too.
    Bind(wxEVT_LISTBOX_DCLICK, &SingleCCSourceChoiceDialog::onOK, this, kListId);
    Bind(wxEVT_LISTBOX, &SingleCCSourceChoiceDialog::onListSelect, this, kListId);
}

void SingleCCSourceChoiceDialog::onListSelect(wxCommandEvent&)
{
    const int row = listBox->GetSelection();
    // GetString needs a valid row; without one the type choice keeps its value.
    if (row != wxNOT_FOUND)
        ccTypeChoice->SetSelection(CCTypeChoiceDialog::storedType(listBox->GetString(row).utf8_string()));
}

void SingleCCSourceChoiceDialog::onOK(wxCommandEvent&)
{
    selection = listBox->GetSelection();
    // An empty type choice counts as type 0, so -1 does not reach the settings.
    ccType = ccTypeChoice->GetSelection() == wxNOT_FOUND ? 0 : ccTypeChoice->GetSelection();
    // Without a source there is no name to store under. The dialog still ends with wxID_OK, so a
    // caller has to check selection as well as the result.
    if (selection != wxNOT_FOUND)
        writeConfigIntValue(CCTypeChoiceDialog::settingKey(listBox->GetString(selection).utf8_string()), ccType);
    EndModal(wxID_OK);
}

} // namespace tarvik
