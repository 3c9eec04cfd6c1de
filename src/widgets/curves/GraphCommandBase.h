#pragma once
#include <wx/cmdproc.h>

namespace tarvik {

class TLLayerGraph;

// A curve edit on a curve-point layer: a toolkit command, not undoable, with
// an empty name. GUI thread only.
class GraphCommandBase : public wxCommand {
public:
    explicit GraphCommandBase(TLLayerGraph& layer);
    bool Do() override { return true; }
    bool Undo() override { return true; }

protected:
    TLLayerGraph& layer;
};

} // namespace tarvik
