#pragma once
#include <cstdint>

namespace tarvik {

// The identity a wave view passes to its owner.
class WaveViewBase {
public:
    virtual ~WaveViewBase() = default;
};

// The owner of a wave view (the generic panel, the media pool window, a
// looper's window): hears the user's selection and the view's end, after
// which it forgets the view. GUI thread only.
class WaveViewParent {
public:
    virtual ~WaveViewParent() = default;
    virtual void selectionChanged(WaveViewBase* view, int64_t firstFrame, int64_t lastFrame) = 0;
    virtual void waveViewDestroyed(WaveViewBase* view) = 0;
};

} // namespace tarvik
