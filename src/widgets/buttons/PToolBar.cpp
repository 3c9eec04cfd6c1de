/*
 * Keeps a row of controls at the size its contents need, breaking it into lines when it is wider
 * than wrapWidth_. Adding a control or changing the width goes through fitToRow, which measures,
 * sets the size and then lays out. placeInLines serves both steps, first only measuring and then
 * moving.
 */
#include "widgets/buttons/PToolBar.h"

#include "widgets/buttons/ToolRowWrap.h"
#include "widgets/skin/Skin.h"

#include <wx/sizer.h>

#include <vector>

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
    // The border of 2 on every side makes a 20 x 20 control take 24 x 24 of the row.
    sizer->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    fitToRow();
    return control;
}

void PToolBar::fitToRow()
{
    wxSize size = sizer->GetMinSize();
    if (wrapWidth_ > 0 && size.x > wrapWidth_)
        size = placeInLines(false);
    const wxSize maximum = GetMaxSize();
    // An unset maximum is -1, so only positive values limit the size.
    if (maximum.x > 0)
        size.x = std::min(size.x, maximum.x);
    if (maximum.y > 0)
        size.y = std::min(size.y, maximum.y);
    SetClientSize(size);
    SetMinClientSize(size);
    // Needed even when the size stays the same, since an unchanged size need not trigger a layout.
    Layout();
}

void PToolBar::wrapTo(int width)
{
    // Zero or a negative width turns wrapping off.
    wrapWidth_ = width > 0 ? width : 0;
    fitToRow();
}

bool PToolBar::Layout()
{
    // The same test as in fitToRow, so the placement matches the size chosen there.
    if (wrapWidth_ > 0 && sizer->GetMinSize().x > wrapWidth_) {
        placeInLines(true);
        return true;
    }
    return wxPanel::Layout();
}

wxSize PToolBar::placeInLines(bool move)
{
    std::vector<wxSizerItem*> shown;
    std::vector<ToolRowWrap::Size> sizes;
    for (wxSizerItem* item : sizer->GetChildren()) {
        // Hidden items are left out of both lists, so one index fits the item, its size and its
        // place.
        if (!item->IsShown())
            continue;
        const wxSize size = item->GetMinSizeWithBorder();
        shown.push_back(item);
        sizes.push_back({size.x, size.y});
    }
    ToolRowWrap::Size total;
    const std::vector<ToolRowWrap::Place> places = ToolRowWrap::place(sizes, wrapWidth_, total);
    if (move)
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i]->SetDimension(wxPoint(places[i].x, places[i].y), wxSize(sizes[i].width, places[i].lineHeight));
    return wxSize(total.width, total.height);
}

void PToolBar::onLeftDown(wxMouseEvent&)
{
    if (wxWindow* parent = GetParent())
        parent->SetFocus();
}

} // namespace tarvik
