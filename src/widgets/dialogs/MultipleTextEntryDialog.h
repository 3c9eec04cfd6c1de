#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <vector>

class wxTextCtrl;

// A prompt with several labelled fields in a two-column grid (field i has
// id 666 + i and 75 pixels), Cancel then OK. OK puts every field's text into
// values; Cancel leaves the given texts. selectedField (-1 none), set
// before ShowModal, is shown selected and focused when the dialog opens;
// otherwise the first field is. GUI thread only.
class MultipleTextEntryDialog : public ModalDialog {
public:
    MultipleTextEntryDialog(wxWindow* parent, const wxString& title, const std::vector<wxString>& labels,
                            const std::vector<wxString>& texts);

    bool TransferDataToWindow() override;

    std::vector<wxTextCtrl*> textCtrls;
    std::vector<wxString> values;
    int selectedField = -1;

private:
    void onOK(wxCommandEvent& event);

    wxDECLARE_CLASS(MultipleTextEntryDialog);
};
