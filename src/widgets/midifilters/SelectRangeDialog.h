#pragma once
#include "widgets/dialogs/ModalDialog.h"

#include <string>
#include <vector>

class Choice;

namespace tarvik {

// "Select Range": two lists of the same labels, "From " (first entry
// selected) and "To " (last entry selected), then Cancel and OK. OK stores
// both selections (-1 for a list without one) in from and to; callers read
// them after wxID_OK only. GUI thread only.
class SelectRangeDialog : public ModalDialog {
public:
    SelectRangeDialog(wxWindow* parent, const std::vector<std::string>& labels);

    Choice* fromChoice = nullptr;
    Choice* toChoice = nullptr;
    int from = -1;
    int to = -1;

private:
    void onOK(wxCommandEvent& event);
};

} // namespace tarvik
