#pragma once
#include "editor/canvas/gl/CanvasFonts.h"

#include <array>
#include <memory>
#include <string>

class FTFont;

namespace tarvik {

// The canvas fonts as FTGL texture fonts (glyphs rasterised into OpenGL
// textures on first use). GUI thread, the canvas's OpenGL context current.
class FtglFonts : public CanvasFonts {
public:
    FtglFonts();
    ~FtglFonts() override;

    // Makes the face from a font file; the FTGL error code (0: loaded).
    int load(Face face, const std::string& path);
    // False when the face is missing or refuses the size.
    bool setSize(Face face, unsigned size);

    float advance(Face face, const std::string& text) override;
    void render(Face face, const std::string& text) override;

private:
    std::array<std::unique_ptr<FTFont>, kFaceCount> faces_;
};

} // namespace tarvik
