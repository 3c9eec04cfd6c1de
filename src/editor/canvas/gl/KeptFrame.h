#pragma once

namespace tarvik {

// The last frame the canvas drew, kept as a texture of the viewport's size,
// so that a paint the window system asks for (a dialog or a window moved
// off the canvas) puts the frame back instead of drawing the whole scene
// again: with a large patch in view a frame costs a second's tenths in
// Mesa's software renderer.
//
// GUI thread only; every call needs the canvas's OpenGL context current.
class KeptFrame {
public:
    // Copies the back buffer's lower-left width x height pixels (the frame
    // just drawn, before the buffers are swapped).
    void keep(int width, int height);
    // Whether a kept frame has this size.
    bool holds(int width, int height) const { return kept_ && width == width_ && height == height_; }
    // Draws the kept frame over the whole viewport, pixel for pixel (the
    // matrices and the bound texture are left as they were). Nothing when
    // no frame is kept.
    void replay() const;

private:
    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool kept_ = false;
};

} // namespace tarvik
