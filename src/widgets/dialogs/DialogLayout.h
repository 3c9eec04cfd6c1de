#pragma once
#include <wx/string.h>

class wxDialog;
class wxSizer;
class wxWindow;

namespace tarvik {

// The pieces every dialog of the program lays out the same way. GUI thread.
class DialogLayout {
public:
    // The prompt as a text block, one label per line; the first line in the
    // small system font.
    static wxSizer* promptSizer(wxDialog* dialog, const wxString& prompt);
    // Cancel (5101) then OK (5100, the default button), standard buttons in
    // the small system font with 6-pixel side borders.
    static wxSizer* okCancelRow(wxDialog* dialog);
    // Cancel then OK as skinned buttons on panel, bottom-aligned with
    // 5-pixel borders (the list and parameter dialogs).
    static wxSizer* skinnedCancelOkRow(wxWindow* panel);
};

} // namespace tarvik
