#pragma once
#include "widgets/dialogs/TextEntryDialog.h"

namespace tarvik {

// A TextEntryDialog whose whole text is selected (and focused) when the
// dialog is shown, so that typing replaces it. Result in value.
// GUI thread only.
class SelectedTextEntryDialog : public TextEntryDialog {
public:
    SelectedTextEntryDialog(wxWindow* parent, const wxString& prompt, const wxString& title, const wxString& text)
        : TextEntryDialog(parent, prompt, title, text)
    {
    }

    bool TransferDataToWindow() override;
};

} // namespace tarvik
