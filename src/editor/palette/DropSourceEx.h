#pragma once
#include <wx/dnd.h>

#include <string>

// The palette's drag source: the toolkit's drop source with the dragged
// entry's label as the text the drag shows. GUI thread only.
class DropSourceEx : public wxDropSource {
public:
    DropSourceEx(wxDataObject& data, wxWindow* window, const std::string& label);

    wxDragResult DoDragDrop(int flags = wxDrag_CopyOnly) override;

    std::string text;
};
