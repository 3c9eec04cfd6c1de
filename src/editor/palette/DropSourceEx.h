#pragma once
#include <wx/bitmap.h>
#include <wx/dnd.h>

#include <string>

class wxFont;

// The palette's drag source: the toolkit's drop source whose picture under
// the pointer is the dragged entry's label. GUI thread only.
class DropSourceEx : public wxDropSource {
public:
    DropSourceEx(wxDataObject& data, wxWindow* window, const std::string& label);

    wxDragResult DoDragDrop(int flags = wxDrag_CopyOnly) override;

    // The label as the drag shows it: the text in the font, dark on a light
    // ground inside a one-pixel frame, with a margin of 4 pixels.
    static wxBitmap labelImage(const std::string& label, const wxFont& font);

    std::string text;
};
