/*
 * Puts a number in front of the text prompt by formatting it into the field and parsing it back on
 * OK.
 */
#include "widgets/dialogs/SelectedDoubleEntryDialog.h"

#include "widgets/dialogs/EntryParsing.h"

#include <wx/textctrl.h>

namespace tarvik {

SelectedDoubleEntryDialog::SelectedDoubleEntryDialog(const wxString& prompt, const wxString& title, double initial)
    : SelectedTextEntryDialog(nullptr, prompt, title, wxEmptyString)
    , number(initial)
{
    setText(wxString::FromUTF8(EntryParsing::formatDouble(initial)));
}

// Does not call accept, so value keeps the formatted initial text; the result is in number.
void SelectedDoubleEntryDialog::onOK(wxCommandEvent&)
{
    EntryParsing::parseDouble(std::string(textCtrl->GetValue().mb_str()), number);
    EndModal(wxID_OK);
}

} // namespace tarvik
