/*
 * Focuses a chosen window and fits the panel's client area to its sizer.
 */
#include "widgets/ContainedPanel.h"

#include "widgets/WindowHelpers.h"

#include <wx/sizer.h>

namespace tarvik {

ContainedPanel::ContainedPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id)
{
}

void ContainedPanel::setFocus()
{
    if (focusWindow)
        focusWindow->SetFocus();
}

void ContainedPanel::dressAsPanel()
{
    SetName("panel");
    SetWindowStyle(wxTAB_TRAVERSAL | wxNO_BORDER);
    applySkinBackground(this);
}

void ContainedPanel::takeSizer(wxSizer* sizer)
{
    // SetSizer makes the panel the sizer's owner, so the caller must not delete it.
    SetSizer(sizer);
    const wxSize needed = sizer->GetMinSize();
    SetMinClientSize(needed);
    SetClientSize(needed);
}

} // namespace tarvik
