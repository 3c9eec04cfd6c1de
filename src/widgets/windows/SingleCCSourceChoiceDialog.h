#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <vector>

class Choice;
class wxListBox;

namespace tarvik {

// "Select MIDI device" with the CC type: the list of MIDI sources and the
// type choice, which follows the type stored for the selected source. OK
// answers selection (-1 when none) and ccType and stores the type for the
// selected source's name. GUI thread only.
class SingleCCSourceChoiceDialog : public ModalDialog {
public:
    static constexpr int kListId = 6666;

    SingleCCSourceChoiceDialog(wxWindow* parent, const std::vector<wxString>& names);

    int selection = -1;
    int ccType = 0;
    wxListBox* listBox = nullptr;
    Choice* ccTypeChoice = nullptr;

    void onListSelect(wxCommandEvent& event);
    void onOK(wxCommandEvent& event);
};

} // namespace tarvik
