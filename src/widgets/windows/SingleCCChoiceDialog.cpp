/*
 * Gives the general single-choice dialog its title and prompt for picking a MIDI device and adds
 * no behaviour of its own.
 */
#include "widgets/windows/SingleCCChoiceDialog.h"

#include <wx/intl.h>

namespace tarvik {

SingleCCChoiceDialog::SingleCCChoiceDialog(wxWindow* parent, const std::vector<wxString>& names)
    : SingleChoiceDialog(parent, _("Select MIDI device").utf8_string(),
                         _("Learn parameters from which MIDI device?").utf8_string(), names)
{
}

} // namespace tarvik
