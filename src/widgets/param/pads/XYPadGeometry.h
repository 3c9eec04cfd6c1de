#pragma once
#include <string>

namespace tarvik {

// The XY pad's arithmetic: pad coordinates 0..250 pixels on each axis (in a
// 260 x 260 canvas), 0.004 of a value per pixel (single precision), the
// cursor at the truncated pixel of the value, Y counted from the top or
// (origin at the bottom) from the bottom. Pure functions; any thread.
struct XYPadGeometry {
    static constexpr int kPad = 250;
    static constexpr int kCanvas = 260;

    static int clampPixel(int p) { return p < 0 ? 0 : (p > kPad ? kPad : p); }
    static int pixelX(double x);
    static int pixelY(double y, bool originAtBottom);
    static double valueX(int px);
    static double valueY(int py, bool originAtBottom);
    // Whether the pointer is on the cursor's box, edges included.
    static bool onCursor(int px, int py, int charWidth, int charHeight, int x, int y)
    {
        return x >= px && x <= px + charWidth && y >= py && y <= py + charHeight;
    }
    // " X: %.3f Y: %.3f"
    static std::string statusText(double x, double y);
};

} // namespace tarvik
