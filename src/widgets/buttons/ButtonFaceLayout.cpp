/*
 * Computes button sizes and lists the border pieces as plain rectangles, which the caller then
 * copies itself.
 */
#include "widgets/buttons/ButtonFaceLayout.h"

#include <algorithm>

namespace tarvik {

ButtonFaceLayout::Size ButtonFaceLayout::buttonSize(int textWidth, int textHeight, double scale)
{
    if (scale == 1.0)
        return {textWidth + 10, textHeight + 10};
    // A label of 60 x 14 pixels at scale 2 gives 60 / 2 + 10 = 40 wide and 14 high; only the width
    // is divided.
    return {static_cast<int>(textWidth / scale + 10), textHeight};
}

ButtonFaceLayout::Size ButtonFaceLayout::toggleButtonSize(int width1, int height1, int width2, int height2,
                                                          double scale)
{
    return buttonSize(std::max(width1, width2), std::min(height1, height2), scale);
}

std::vector<ButtonFaceLayout::Copy> ButtonFaceLayout::borderCopies(int iw, int ih, int w, int h)
{
    std::vector<Copy> copies = {
        {0, 0, 5, 5, 0, 0},
        {iw - 5, 0, 5, 5, w - 5, 0},
        {0, ih - 5, 5, 5, 0, h - 5},
        {iw - 5, ih - 5, 5, 5, w - 5, h - 5},
    };
    // The last strip is cut short so it ends where the right corner begins: at w = 20 the strips
    // start at 5, 9 and 13 with widths 4, 4 and 2.
    for (int x = 5; x < w - 5; x += 4) {
        const int width = std::min(4, w - 5 - x);
        copies.push_back({3, 0, width, 5, x, 0});
        copies.push_back({3, ih - 5, width, 5, x, h - 5});
    }
    for (int y = 5; y < h - 5; y += 7) {
        const int height = std::min(7, h - 5 - y);
        copies.push_back({0, 6, 5, height, 0, y});
        copies.push_back({iw - 5, 6, 5, height, w - 5, y});
    }
    return copies;
}

} // namespace tarvik
