#pragma once
#include "widgets/dialogs/SelectedTextEntryDialog.h"

namespace tarvik {

// A prompt for one floating-point number, shown selected as EntryParsing
// formats it. OK (or Return) takes a valid number into number; an invalid
// text ends the dialog with OK all the same and leaves number at its initial
// value, which callers treat as nothing to do. No parent window.
// GUI thread only.
class SelectedDoubleEntryDialog : public SelectedTextEntryDialog {
public:
    SelectedDoubleEntryDialog(const wxString& prompt, const wxString& title, double initial);

    double number;

protected:
    void onOK(wxCommandEvent& event) override;
};

} // namespace tarvik
