#pragma once
#include "widgets/dialogs/SingleChoiceDialog.h"

namespace tarvik {

// "Select MIDI device": which MIDI source a learn listens to; selection is
// the index into the names (-1 when none was selected). GUI thread only.
class SingleCCChoiceDialog : public SingleChoiceDialog {
public:
    SingleCCChoiceDialog(wxWindow* parent, const std::vector<wxString>& names);
};

} // namespace tarvik
