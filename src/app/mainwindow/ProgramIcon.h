#pragma once
#include <wx/iconbndl.h>

namespace tarvik {

// The program's own picture ("nodlet128.png" of the images folder) as
// window icons: the main window's, and the alerts'. GUI thread only.
struct ProgramIcon {
    // The picture at the sizes window managers show (16 to 128 pixels);
    // empty when it is missing or cannot be read.
    static wxIconBundle icons();
};

} // namespace tarvik
