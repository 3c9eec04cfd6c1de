#pragma once
#include "widgets/dialogs/ModalDialog.h"

class wxTextCtrl;

// The one-line text prompt: the prompt text, a 300-pixel text field (id 666)
// and Cancel then OK (the default button). OK, Return and Enter put the
// field's text, as typed (also empty), into value and end with wxID_OK;
// Cancel leaves value as it was given. GUI thread only.
class TextEntryDialog : public ModalDialog {
public:
    static constexpr int kTextId = 666;

    TextEntryDialog(wxWindow* parent, const wxString& prompt, const wxString& title, const wxString& value);

    // Sets the field's text (and value) before the dialog is shown.
    void setText(const wxString& text);
    wxTextCtrl* textCtrl = nullptr;
    wxString value;

protected:
    virtual void onOK(wxCommandEvent& event);
    void onTextEnter(wxCommandEvent& event);
    // Takes the field's text into value and ends with OK.
    void accept();

private:
    wxDECLARE_CLASS(TextEntryDialog);
};
