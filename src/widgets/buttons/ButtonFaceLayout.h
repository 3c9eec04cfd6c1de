#pragma once
#include <vector>

namespace tarvik {

// The geometry of the owner-drawn button faces: the button's size from its
// label, and the pieces of the skin's button image that make a face's
// border (corners and edge strips, 5 pixels wide, copied without scaling).
// Pure arithmetic, no toolkit calls.
class ButtonFaceLayout {
public:
    struct Size {
        int width;
        int height;
        bool operator==(const Size&) const = default;
    };
    // One copy from the image (source) to the face (destination).
    struct Copy {
        int srcX, srcY, width, height, dstX, dstY;
        bool operator==(const Copy&) const = default;
    };

    // A button's size in points for a label measured textWidth x textHeight
    // pixels: (w + 10, h + 10) at scale 1, else (int(w / scale + 10), h).
    static Size buttonSize(int textWidth, int textHeight, double scale);
    // A two-label button: the wider width and the smaller height.
    static Size toggleButtonSize(int width1, int height1, int width2, int height2, double scale);
    // The copies that draw an imageWidth x imageHeight border image onto a
    // faceWidth x faceHeight face: four 5 x 5 corners, top and bottom strips
    // every 4 pixels, left and right strips every 7 pixels.
    static std::vector<Copy> borderCopies(int imageWidth, int imageHeight, int faceWidth, int faceHeight);
};

} // namespace tarvik
