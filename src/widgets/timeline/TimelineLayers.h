#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace tarvik {

class TLLayer;

// Where a host puts its scroll bar, in steps of 10 pixels.
struct TimelineScrollBar {
    int position = 0;
    int thumbSize = 0;
    int range = 0;
    int pageSize = 10;
};

// The window-free part of a timeline host: its layers in order, the active
// layer, the scroll state and the rules for delivering events and for
// recomputing the scroll bar. Host windows keep one. GUI thread only.
class TimelineLayers {
public:
    // Takes ownership; layers are deleted with this object.
    void add(std::unique_ptr<TLLayer> layer);
    const std::vector<std::unique_ptr<TLLayer>>& layers() const { return list; }
    TLLayer* activeLayer() const { return active; }

    // Calls the event on each layer in order, each followed by the
    // activation and refresh step. Returns whether the host must repaint.
    bool deliver(const std::function<void(TLLayer&)>& event);

    void setAreaSize(int width, int height);
    int areaWidth() const { return areaW; }
    int areaHeight() const { return areaH; }
    int scrollOffset() const { return offset; }
    int contentWidth() const { return lastContentWidth; }

    // currentPosition: the scroll bar's thumb position now. Returns false when
    // the content width did not change (the bar stays as it is).
    bool layersChanged(int currentPosition, TimelineScrollBar& bar);
    // A scroll event: the offset follows the thumb.
    void scrolledTo(int thumbPosition) { offset = thumbPosition * 10; }

private:
    std::vector<std::unique_ptr<TLLayer>> list;
    TLLayer* active = nullptr;
    int areaW = 0;
    int areaH = 0;
    int offset = 0;
    int lastContentWidth = -1;
};

} // namespace tarvik
