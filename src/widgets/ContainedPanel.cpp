#include "widgets/ContainedPanel.h"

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

} // namespace tarvik
