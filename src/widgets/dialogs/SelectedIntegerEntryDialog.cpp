/*
 * Lets the text prompt end with OK only once its text parses as an integer. A refused text colours
 * the field through onOK, and the next edit restores the colour through onText.
 */
#include "widgets/dialogs/SelectedIntegerEntryDialog.h"

#include "widgets/dialogs/EntryParsing.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

namespace tarvik {

namespace {
// A light red that marks a refused entry until the user edits it.
const wxColour kRefusedBackground(255, 214, 214);
} // namespace

SelectedIntegerEntryDialog::SelectedIntegerEntryDialog(const wxString& prompt, const wxString& title)
    : SelectedTextEntryDialog(nullptr, prompt, title, wxEmptyString)
{
    setText(wxString::Format("%d", number));
    // Taken before a refusal can change the colour, so onText has the true one to restore.
    normalBackground_ = textCtrl->GetBackgroundColour();
    textCtrl->Bind(wxEVT_TEXT, &SelectedIntegerEntryDialog::onText, this);
}

void SelectedIntegerEntryDialog::onOK(wxCommandEvent&)
{
    if (EntryParsing::parseInteger(std::string(textCtrl->GetValue().utf8_str()), number)) {
        EndModal(wxID_OK);
        return;
    }
    ++refusals;
    wxBell();
    textCtrl->SetBackgroundColour(kRefusedBackground);
    textCtrl->Refresh();
    textCtrl->SetFocus();
    textCtrl->SelectAll();
}

// refusals is not reset, so it doubles as the sign that the colour may have changed.
void SelectedIntegerEntryDialog::onText(wxCommandEvent& event)
{
    if (refusals > 0) {
        textCtrl->SetBackgroundColour(normalBackground_);
        textCtrl->Refresh();
    }
    event.Skip();
}

} // namespace tarvik
