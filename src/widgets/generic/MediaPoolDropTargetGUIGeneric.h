#pragma once
#include <wx/dnd.h>

namespace tarvik {

class GUIGeneric;

// The file drop target of a generic panel with media-pool shortcut
// parameters: dropped files go to GUIGeneric::dropFiles. Always accepts.
// GUI thread only.
class MediaPoolDropTargetGUIGeneric : public wxFileDropTarget {
public:
    explicit MediaPoolDropTargetGUIGeneric(GUIGeneric& panel) : panel_(panel) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    GUIGeneric& panel_;
};

} // namespace tarvik
