#pragma once
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <string>

namespace tarvik {

class SpectralUsingGraph;

// Takes a spectrum dragged from a held analyzer window: the ";" spectrum
// text in the program's own data format (offered to no other program)
// replaces the module's per-bin values. Installed on a graph or equalizer
// panel, which owns it. GUI thread only.
class GraphDropTarget : public wxDropTarget {
public:
    explicit GraphDropTarget(SpectralUsingGraph& module);

    // The private format both ends of the drag use.
    static wxDataFormat format();

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;
    // Applies a spectrum text to the module; true when it was taken.
    virtual bool OnDropText(wxCoord x, wxCoord y, const std::string& text);

private:
    wxCustomDataObject* data_;  // owned by the drop target base
    SpectralUsingGraph& module_;
};

} // namespace tarvik
