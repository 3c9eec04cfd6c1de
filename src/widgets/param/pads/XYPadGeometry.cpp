#include "widgets/param/pads/XYPadGeometry.h"

#include <cstdio>

namespace tarvik {

int XYPadGeometry::pixelX(double x)
{
    return clampPixel(static_cast<int>(kPad * static_cast<float>(x)));
}

int XYPadGeometry::pixelY(double y, bool originAtBottom)
{
    const int p = clampPixel(static_cast<int>(kPad * static_cast<float>(y)));
    return originAtBottom ? kPad - p : p;
}

double XYPadGeometry::valueX(int px)
{
    return static_cast<float>(clampPixel(px)) * 0.004f;
}

double XYPadGeometry::valueY(int py, bool originAtBottom)
{
    const int p = clampPixel(py);
    return static_cast<float>(originAtBottom ? kPad - p : p) * 0.004f;
}

std::string XYPadGeometry::statusText(double x, double y)
{
    char text[64];
    std::snprintf(text, sizeof text, " X: %.3f Y: %.3f", x, y);
    return text;
}

} // namespace tarvik
