#pragma once

namespace tarvik {

// A rectangle on the canvas or the screen: x, y, width, height. The unset
// rectangle is (-1, -1, 0, 0).
struct NodletRect {
    float x = -1.0f;
    float y = -1.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool operator==(const NodletRect& other) const = default;
};

} // namespace tarvik
