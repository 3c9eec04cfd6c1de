#pragma once
#include "widgets/timeline/TLLayerParent.h"

#include <cstdint>

namespace tarvik {

// The host of a waveform layer: hears the selection the user makes and
// repaints on request. GUI thread only.
class TLLayerWaveParent : public TLLayerParent {
public:
    // Frames of the selection shown now (last = first - 1 when empty).
    virtual void selectionChanged(int64_t firstFrame, int64_t lastFrame) = 0;
    // Repaint the host without erasing.
    virtual void refresh() = 0;
};

} // namespace tarvik
