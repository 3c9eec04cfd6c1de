#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <vector>

class wxListBox;

namespace tarvik {

// A list from which the user picks one entry: the prompt, the list (id 6666,
// first entry selected), Cancel then OK. OK or a double click in the list
// ends with OK and selection = the selected row, or -1 when none is
// selected (callers test for -1). GUI thread only.
class SingleChoiceDialog : public ModalDialog {
public:
    static constexpr int kListId = 6666;

    SingleChoiceDialog(wxWindow* parent, const std::string& title, const std::string& prompt,
                       const std::vector<wxString>& choices);

    int selection = -1;
    wxListBox* listBox = nullptr;

private:
    void onOK(wxCommandEvent& event);
    void onListDoubleClick(wxCommandEvent& event);
};

} // namespace tarvik
