#pragma once
#include "widgets/WindowHelpers.h"

#include <functional>
#include <string>

#include <wx/gdicmn.h>

class wxTopLevelWindow;

namespace tarvik {

// The place of a top-level window between runs, in the settings under its
// window name: "<name>.x", ".y", ".w", ".h" (-1 x and y: no position).
// GUI thread only.
struct FrameGeometry {
    // True when a display holds the screen point.
    using OnDisplay = std::function<bool(int x, int y)>;

    struct Rect {
        int x = -1, y = -1, w = -1, h = -1;
    };
    // What restoring does with the stored values: the rectangle to apply
    // (w and h -1: keep the size; x and y -1: keep the position) and whether
    // to centre afterwards (then the top moves down to at least y 50).
    struct Plan {
        Rect apply;
        bool centre = false;
    };
    // workArea (w and h > 0): the display's work area, which the main
    // window's first size fills to kFirstShare (never below 800 x 600,
    // never past the area below the centred top); no window is planned
    // larger than it, nor below the top bar past its bottom.
    static Plan planRestore(const std::string& name, Rect stored, const OnDisplay& onDisplay, Rect workArea);
    static Plan planRestore(const std::string& name, Rect stored, const OnDisplay& onDisplay);
    static constexpr double kFirstShare = 0.85;

    // Reads the window's keys and places it; centres it when no position is
    // stored. The main window ("TopFrame") without a size gets most of its
    // display's work area (at least 800 x 600); the main window then keeps
    // that place as keepPlace does.
    static void restore(wxTopLevelWindow* frame, const OnDisplay& onDisplay = {});
    // The window goes back to the place and size it has now when the window
    // manager maps it elsewhere (a few tries in the first seconds after the
    // map; a later move by the user stays).
    static void keepPlace(wxTopLevelWindow* frame);
    // Maximizes the window, which goes back to the place and size it has
    // now when first un-maximized: a window maximized before it is on
    // screen has no normal place of its own at the window manager, which
    // would put it at the toolkit's first small size in a corner.
    static void maximizeKeepingPlace(wxTopLevelWindow* frame);
    // Where the window stands, or is being put back to while the window
    // manager has it elsewhere.
    static wxRect placeOf(const wxTopLevelWindow* frame);
    // Writes the window's keys; a maximized window writes nothing, and a
    // position off every display is stored as -1, -1; a restored window
    // shown but not yet placed by the window manager keeps its stored
    // position.
    static void save(wxTopLevelWindow* frame, const OnDisplay& onDisplay = {});

    // Whether one of the attached displays holds the point.
    static bool anyDisplayHolds(int x, int y);
    // A centred window whose top is above 50 moves down to 50, as far as
    // its bottom stays on the work area (w and h > 0), and never above the
    // work area's top.
    static constexpr int kMinCentredTop = tarvik::kMinCentredTop;
    static int centredTop(int top, int height, Rect workArea);
};

} // namespace tarvik
