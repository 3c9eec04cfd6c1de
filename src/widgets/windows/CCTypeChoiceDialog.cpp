/*
 * Shows the five CC types for one source and keeps the answer in the settings. The position of a
 * label is the number stored, so the list, storedType and onOK all depend on typeLabels keeping
 * its order.
 */
#include "widgets/windows/CCTypeChoiceDialog.h"

#include "platform/preferences/Settings.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/DialogLayout.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

wxArrayString CCTypeChoiceDialog::typeLabels()
{
    wxArrayString labels;
    labels.Add(_("Absolute (7 bit)"));
    labels.Add(_("Relative (2nd complement)"));
    labels.Add(_("Relative (binary offset)"));
    labels.Add(_("Relative (MSB)"));
    labels.Add(_("Absolute (14 bit)"));
    return labels;
}

std::string CCTypeChoiceDialog::settingKey(const std::string& sourceName)
{
    return "MIDICCSources." + sourceName + ".DefaultCCType";
}

// An out-of-range value gives 0: a stored 4 is returned as it is, a stored 5 becomes 0, so the
// result can be used as a selection.
int CCTypeChoiceDialog::storedType(const std::string& sourceName)
{
    int32_t type = 0;
    readConfigIntValue(settingKey(sourceName), type);
    return type >= 0 && type < 5 ? type : 0;
}

CCTypeChoiceDialog::CCTypeChoiceDialog(wxWindow* parent, const std::string& name)
    : ModalDialog(parent, _("Select CCType").utf8_string(), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
    , sourceName(name)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(new StaticText(this, wxID_ANY, _("CC Type")), 0, wxALL, 5);
    const wxArrayString labels = typeLabels();
    ccTypeChoice = new Choice(this, wxID_ANY);
    ccTypeChoice->Append(labels);
    ccTypeChoice->SetSelection(storedType(sourceName));
    grid->Add(ccTypeChoice, 0, wxALL, 5);
    column->Add(grid, 0, wxALL, 5);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(DialogLayout::okCancelRow(this), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    SetSizer(column);
    fitToContents(true);
    // The handler does not skip the event, so it has to end the dialog itself.
    Bind(wxEVT_BUTTON, &CCTypeChoiceDialog::onOK, this, wxID_OK);
}

void CCTypeChoiceDialog::onOK(wxCommandEvent&)
{
    // With nothing selected the answer falls back to 0, since wxNOT_FOUND is -1 and no valid type.
    ccType = ccTypeChoice->GetSelection() == wxNOT_FOUND ? 0 : ccTypeChoice->GetSelection();
    writeConfigIntValue(settingKey(sourceName), ccType);
    EndModal(wxID_OK);
}

} // namespace tarvik
