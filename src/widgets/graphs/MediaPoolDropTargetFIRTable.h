#pragma once
#include <wx/dnd.h>

namespace tarvik {

class FIRTable;

// The file drop target of the FIR-table editor and its graph: the first audio
// file the pool loads anew becomes the module's "Audio File"
// (GraphFileDrop). Always accepts. GUI thread only.
class MediaPoolDropTargetFIRTable : public wxFileDropTarget {
public:
    explicit MediaPoolDropTargetFIRTable(FIRTable& module) : module_(module) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    FIRTable& module_;
};

} // namespace tarvik
