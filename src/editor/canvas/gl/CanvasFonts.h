#pragma once
#include <string>

namespace tarvik {

// The eight faces of the canvas, behind an interface so that layout (body
// widths, badge placement) is worked out and tested without OpenGL. The
// canvas's own implementation is FtglFonts; tests hand in fixed widths.
//
// GUI thread; render needs the canvas's OpenGL context to be current.
class CanvasFonts {
public:
    // In the order the scene keeps them.
    enum Face { Normal = 0, Italic, Hud, State, Normal2x, Italic2x, State2x, Hud2x };
    static constexpr int kFaceCount = 8;

    virtual ~CanvasFonts() = default;
    // The horizontal advance of the text (UTF-8) in pixels at the face's
    // size; 0 when the face could not be loaded.
    virtual float advance(Face face, const std::string& text) = 0;
    // Draws the text with its baseline at the model-view origin; nothing
    // when the face could not be loaded.
    virtual void render(Face face, const std::string& text) = 0;
};

} // namespace tarvik
