#pragma once
#include <wx/dnd.h>

namespace tarvik {

class LookupTable;

// The file drop target of the lookup-table editor and its graph: the first audio
// file the pool loads anew becomes the module's "Audio File"
// (GraphFileDrop). Always accepts. GUI thread only.
class MediaPoolDropTargetLookupTable : public wxFileDropTarget {
public:
    explicit MediaPoolDropTargetLookupTable(LookupTable& module) : module_(module) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    LookupTable& module_;
};

} // namespace tarvik
