#pragma once
#include "widgets/dialogs/TextEntryDialog.h"

namespace tarvik {

// The "Rename" prompt ("New name :") with the current name selected. The
// caller reads value after OK and applies it: any text is accepted, empty or
// unchanged ones too. GUI thread only.
class RenameDialog : public TextEntryDialog {
public:
    RenameDialog(wxWindow* parent, const wxString& name);

    bool TransferDataToWindow() override;
};

} // namespace tarvik
