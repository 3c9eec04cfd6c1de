#include "editor/palette/DropSourceEx.h"

DropSourceEx::DropSourceEx(wxDataObject& data, wxWindow* window, const std::string& label)
    : wxDropSource(data, window), text(label)
{
}

wxDragResult DropSourceEx::DoDragDrop(int flags)
{
    if (!GetDataObject() || GetDataObject()->GetFormatCount() == 0)
        return wxDragNone;
    return wxDropSource::DoDragDrop(flags);
}
