#pragma once

class wxCursor;

namespace tarvik {

// The window that hosts timeline layers: owns the scroll bar, the events and
// the layers. GUI thread only.
class TLLayerParent {
public:
    virtual ~TLLayerParent() = default;
    // Recomputes the scroll range and position from the layers.
    virtual void layersChanged() = 0;
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // A null cursor restores the standard arrow.
    virtual void setCursor(const wxCursor& cursor) = 0;
};

} // namespace tarvik
