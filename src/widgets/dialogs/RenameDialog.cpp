/*
 * Supplies the fixed wording to the text prompt and repeats focus and selection when the toolkit
 * initialises the dialog.
 */
#include "widgets/dialogs/RenameDialog.h"

#include <wx/intl.h>
#include <wx/textctrl.h>

namespace tarvik {

RenameDialog::RenameDialog(wxWindow* parent, const wxString& name)
    : TextEntryDialog(parent, _("New name :"), _("Rename"), name)
{
}

bool RenameDialog::TransferDataToWindow()
{
    textCtrl->SetFocus();
    textCtrl->SelectAll();
    return true;
}

} // namespace tarvik
