#include "widgets/controls/text/TextUrlClick.h"

#include "platform/launcher/PLauncher.h"

#include <wx/textctrl.h>

namespace tarvik {

void openClickedUrl(wxWindow* owner, wxTextUrlEvent& event)
{
    event.Skip();
    if (!owner || !event.GetMouseEvent().LeftDown())
        return;
    auto* area = dynamic_cast<wxTextCtrl*>(owner->FindWindow(event.GetId()));
    if (!area)
        return;
    // The end position is that of the address's last character on some
    // platforms and the one after it on others: blanks picked up at the end
    // are no part of the address.
    wxString url = area->GetRange(event.GetURLStart(), event.GetURLEnd() + 1);
    url.Trim(true);
    const std::string bytes = url.utf8_string();
    if (!bytes.empty())
        startBrowser(bytes.c_str());
}

} // namespace tarvik
