#include "widgets/buttons/PToolBar.h"

#include "widgets/skin/Skin.h"

#include <wx/sizer.h>

namespace tarvik {

PToolBar::PToolBar(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxPanel(parent, id, wxDefaultPosition, size, static_cast<long>(wxBORDER_NONE) | wxHORIZONTAL, "PToolBar")
    , sizer(new wxBoxSizer(wxHORIZONTAL))
{
    SetSizer(sizer);
    SetBackgroundColour(Skin::instance()->getColour(21));
    Bind(wxEVT_LEFT_DOWN, &PToolBar::onLeftDown, this);
}

wxWindow* PToolBar::addControl(wxWindow* control)
{
    sizer->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    fitToRow();
    return control;
}

void PToolBar::fitToRow()
{
    wxSize size = sizer->GetMinSize();
    const wxSize maximum = GetMaxSize();
    if (maximum.x > 0)
        size.x = std::min(size.x, maximum.x);
    if (maximum.y > 0)
        size.y = std::min(size.y, maximum.y);
    SetClientSize(size);
    SetMinClientSize(size);
    Layout();
}

void PToolBar::onLeftDown(wxMouseEvent&)
{
    if (wxWindow* parent = GetParent())
        parent->SetFocus();
}

} // namespace tarvik
