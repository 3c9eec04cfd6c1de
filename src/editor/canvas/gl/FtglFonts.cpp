/*
 * Keeps one FTGL font per face, null until load succeeds, and tests for null before each use, so
 * setSize must follow load.
 */
#include "editor/canvas/gl/FtglFonts.h"

#include <FTGL/ftgl.h>

namespace tarvik {

// Defined here, where FTFont is a complete type that unique_ptr can delete.
FtglFonts::FtglFonts() = default;
FtglFonts::~FtglFonts() = default;

int FtglFonts::load(Face face, const std::string& path)
{
    auto font = std::make_unique<FTTextureFont>(path.c_str());
    int error = font->Error();
    // A failed load also drops the font the face had before.
    faces_[face] = error == 0 ? std::move(font) : nullptr;
    return error;
}

bool FtglFonts::setSize(Face face, unsigned size)
{
    // At 72 dpi a point is one pixel.
    return faces_[face] && faces_[face]->FaceSize(size, 72);
}

float FtglFonts::advance(Face face, const std::string& text)
{
    return faces_[face] ? faces_[face]->Advance(text.c_str()) : 0.0f;
}

void FtglFonts::render(Face face, const std::string& text)
{
    if (faces_[face])
        faces_[face]->Render(text.c_str());
}

} // namespace tarvik
