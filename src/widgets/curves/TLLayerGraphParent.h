#pragma once
#include "modules/audio/common/CurveDB.h"
#include "widgets/timeline/TLLayerParent.h"

namespace tarvik {

// The window that hosts curve-point layers: a timeline host that also
// forwards the point store. GUI thread only.
class TLLayerGraphParent : public TLLayerParent, public CurveDB {
public:
    // Shows a point's coordinates to the user (status line).
    virtual void showPosition(double x, double y) = 0;
};

} // namespace tarvik
