/*
 * Passes events to the layers and turns their widths into scroll bar values, counted in steps of
 * 10 pixels.
 */
#include "widgets/timeline/TimelineLayers.h"

#include "widgets/timeline/TLLayer.h"

#include <algorithm>

namespace tarvik {

void TimelineLayers::add(std::unique_ptr<TLLayer> layer)
{
    list.push_back(std::move(layer));
}

bool TimelineLayers::deliver(const std::function<void(TLLayer&)>& event)
{
    bool refresh = false;
    for (auto& layer : list) {
        event(*layer);
        // Once one layer wants a repaint the others are not asked, but every
        // layer may still take the activation.
        if (!refresh && layer->needsRefresh())
            refresh = true;
        if (layer->takeActivation())
            active = layer.get();
    }
    return refresh;
}

void TimelineLayers::setAreaSize(int width, int height)
{
    areaW = width;
    areaH = height;
}

bool TimelineLayers::layersChanged(int currentPosition, TimelineScrollBar& bar)
{
    int width = 0;
    for (auto& layer : list) {
        int w = 0, h = 0;
        layer->getExtent(w, h);
        width = std::max(width, w);
    }
    // An unchanged width leaves the bar and offset alone, and false tells the caller so.
    if (width == lastContentWidth)
        return false;
    // When the width grows from 1000 to 2000, position 30 becomes 60.
    int p = currentPosition;
    if (lastContentWidth > 0) {
        // The thumb keeps its relative place (single precision on purpose).
        float relative = static_cast<float>(p) / (static_cast<float>(lastContentWidth) * 0.1f);
        p = static_cast<int>((static_cast<float>(width) * 0.1f) * relative);
    }
    lastContentWidth = width;
    // An active layer's focus point overrides that and is put mid-view: at x 2000 in an area 800
    // wide, p is 200 - 40 = 160, so the offset becomes 1600.
    if (active) {
        int fx = 0, fy = 0;
        active->getFocusPoint(fx, fy);
        p = static_cast<int>(fx * 0.1) - static_cast<int>(areaW * 0.05);
    }
    if (width <= areaW || p < 0)
        p = 0;
    offset = p * 10;
    bar.position = p;
    bar.thumbSize = areaW / 10;
    bar.range = width / 10 + 2;
    bar.pageSize = 10;
    return true;
}

} // namespace tarvik
