#pragma once
#include <vector>

class wxTopLevelWindow;

namespace tarvik {

// The Window and application menus over the program's own top-level
// windows: cascading, tiling, hiding and showing them again. The geometry
// is kept apart from the windows so that it can be checked on its own.
//
// Coordinates are the toolkit's: y grows downwards.
//
// GUI thread only.
namespace WindowArrangement {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// Each window's step down and right from the one before when cascading.
constexpr int kCascadeStep = 20;

// Top-left corners for windows of the given sizes (list order) cascaded
// from the top-left of the screen area.
std::vector<Point> cascade(const Rect& screen, const std::vector<Rect>& windows);

// Top-left corners for windows tiled in rows from the top-left of the
// screen area: each right of the one before, top edges level, while the
// one before ends left of the screen's right edge; a window after one that
// ends beyond it starts a row below the first window of the row (while
// that one ends above the screen's bottom), else the tiling starts over at
// the top-left.
std::vector<Point> tile(const Rect& screen, const std::vector<Rect>& windows);

// The visible top-level windows other than keep, in the toolkit's list
// order.
std::vector<wxTopLevelWindow*> visibleWindows(const wxTopLevelWindow* keep);

void cascadeWindows(wxTopLevelWindow* keep);
void tileWindows(wxTopLevelWindow* keep);

// Hides every visible top-level window, remembering them; showAll shows the
// ones hidden so (those still alive) again.
void hideAll();
void showAll();
// Raises every visible top-level window, keeping their order.
void bringAllToFront();
// The top-level window that is active (has the focus), else fallback.
wxTopLevelWindow* activeWindow(wxTopLevelWindow* fallback);

} // namespace WindowArrangement

} // namespace tarvik
