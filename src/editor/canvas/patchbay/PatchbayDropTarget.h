#pragma once
#include <wx/dnd.h>

#include <string>
#include <vector>

namespace tarvik {

class Patchbay;

// What the canvas takes from drag and drop: a module type id as text (the
// palette drags its entries that way) becomes a module at the drop point;
// dropped files are sorted by extension: patch files (".nodlet") are
// inserted into the shown group as one undoable step, group files (".ngrp")
// come in as one group module, every other file goes to the media pool.
// Text is tried before files. Dropped files keep the positions saved in
// them.
//
// GUI thread only.
class PatchbayDropTarget : public wxDropTarget {
public:
    // Longest dropped text taken as a type id.
    static constexpr size_t kMaxTypeIdBytes = 1024;

    explicit PatchbayDropTarget(Patchbay* canvas);

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult defaultResult) override;
    // x, y: the drop point in window points. True when a module was made
    // and submitted.
    bool OnDropText(wxCoord x, wxCoord y, const std::string& text);
    // Each path in order; missing or unreadable patch and group files are
    // skipped.
    void OnDropFiles(const std::vector<std::string>& paths);

private:
    Patchbay* canvas_;
    wxDataObjectComposite* data_;  // owned by the toolkit's drop target
    wxFileDataObject* files_;      // owned by data_
    wxTextDataObject* text_;       // owned by data_
};

} // namespace tarvik
