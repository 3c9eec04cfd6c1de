#pragma once
#include "widgets/dialogs/SelectedTextEntryDialog.h"

#include <cstdint>

namespace tarvik {

// A prompt for one integer, starting at 16. OK (or Return) with a valid
// number (EntryParsing::parseInteger) stores it in number and ends with OK;
// any other text ("42x", "4.2", empty, out of range) is refused: the dialog
// stays open with the field marked and its text selected for correction.
// No parent window. GUI thread only.
class SelectedIntegerEntryDialog : public SelectedTextEntryDialog {
public:
    SelectedIntegerEntryDialog(const wxString& prompt, const wxString& title);

    int32_t number = 16;
    // How often a text was refused while the dialog was open.
    int refusals = 0;

protected:
    void onOK(wxCommandEvent& event) override;

private:
    void onText(wxCommandEvent& event);
    wxColour normalBackground_;
};

} // namespace tarvik
