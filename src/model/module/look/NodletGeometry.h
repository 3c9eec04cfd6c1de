#pragma once
#include "model/module/look/NodletRect.h"

#include <cstddef>
#include <vector>

namespace tarvik {

// Where a module shows: its body rectangles on the canvas (one per view)
// and the rectangle of its window. A value; GUI thread.
class NodletGeometry {
public:
    // The unset rectangle past the end.
    NodletRect body(size_t index) const { return index < bodies_.size() ? bodies_[index] : NodletRect{}; }
    // Past the end the list grows with unset rectangles up to index.
    void setBody(const NodletRect& rect, size_t index)
    {
        if (index >= bodies_.size())
            bodies_.resize(index + 1, NodletRect{});
        bodies_[index] = rect;
    }
    void addBody(const NodletRect& rect) { bodies_.push_back(rect); }
    const std::vector<NodletRect>& bodies() const { return bodies_; }
    void setBodies(const std::vector<NodletRect>& rects)
    {
        if (&rects != &bodies_)
            bodies_ = rects;
    }

    const NodletRect& window() const { return window_; }
    void setWindow(const NodletRect& rect) { window_ = rect; }

private:
    std::vector<NodletRect> bodies_;
    NodletRect window_;
};

} // namespace tarvik
