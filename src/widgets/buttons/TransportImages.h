#pragma once
#include <wx/bitmap.h>

namespace tarvik {

// The transport glyphs a missing image is drawn as.
enum class TransportGlyph { Play, Pause, Stop, Begin, Rewind, FastForward, End };

// A transport button's image ("VCRPlay.gif" ...) from the images folder,
// read as GIF; when the file is missing or cannot be decoded (logged), a
// simple drawn glyph, so the button still says what it does. GUI thread.
wxBitmap transportButtonImage(const char* file, TransportGlyph glyph);

} // namespace tarvik
