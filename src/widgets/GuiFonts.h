#pragma once
#include <wx/font.h>

class wxWindow;

namespace tarvik {

// The program's two control fonts. Native controls use the small system
// font; owner-drawn controls draw with DejaVu Sans (the stand-in for the
// original platform's interface face) at 9 points times the window's
// backing scale. GUI thread.
class GuiFonts {
public:
    static constexpr const char* kControlFace = "DejaVu Sans";

    // The desktop's interface font one point smaller (at least 8 points).
    static wxFont smallSystemFont();
    // DejaVu Sans at int(9 x scale) points.
    static wxFont controlFont(double scale);
    // The backing scale factor of the window's screen (its content scale
    // factor); 1.0 when the window system reports none.
    static double backingScale(const wxWindow* window);
};

} // namespace tarvik
