/*
 * Sets focus and selection during the toolkit's dialog initialisation, just before display.
 */
#include "widgets/dialogs/SelectedTextEntryDialog.h"

#include <wx/textctrl.h>

namespace tarvik {

bool SelectedTextEntryDialog::TransferDataToWindow()
{
    textCtrl->SetFocus();
    textCtrl->SelectAll();
    return true;
}

} // namespace tarvik
