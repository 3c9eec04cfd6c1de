/*
 * Lays out, hides, shows and raises the program's top-level windows. cascade and tile only compute
 * corners from rectangles; arrange feeds them the live windows and moves each to its corner.
 * hideAll and showAll share the hiddenByUs list, which holds plain pointers that may outlive their
 * windows.
 */
#include "app/mainwindow/WindowArrangement.h"

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>

namespace tarvik::WindowArrangement {

namespace {

// What hideAll hid; each entry is checked against the live windows before
// it is shown again.
std::vector<wxTopLevelWindow*> hiddenByUs;

// Only compares addresses and never follows the pointer, so it may be given one whose window has
// been destroyed.
bool alive(wxTopLevelWindow* window)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top == window)
            return true;
    return false;
}

// With no window, or one that is on no display, the first display is used; with no displays at all
// the area is empty.
Rect screenOf(const wxTopLevelWindow* window)
{
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = 0;
    if (wxDisplay::GetCount() == 0)
        return {};
    const wxRect area = wxDisplay(unsigned(index)).GetClientArea();
    return {area.x, area.y, area.width, area.height};
}

} // namespace

// Only the number of windows matters here, not their sizes. On an 800 by 600 screen at 0,0 the
// 30th window starts at 580,580; the next step reaches 600, the bottom edge, so the 31st is back
// at 0,0.
std::vector<Point> cascade(const Rect& screen, const std::vector<Rect>& windows)
{
    std::vector<Point> out;
    Point at{screen.x, screen.y};
    for (size_t i = 0; i < windows.size(); ++i) {
        out.push_back(at);
        at.x += kCascadeStep;
        at.y += kCascadeStep;
        // Back to the top-left once a window would start off the screen.
        if (at.x >= screen.x + screen.width || at.y >= screen.y + screen.height)
            at = Point{screen.x, screen.y};
    }
    return out;
}

// On a 1000 by 800 screen at 0,0 with windows of 600 by 300, the first goes to 0,0 and the second
// to 600,0, ending at 1200. The third starts a row at 0,300 and the fifth one at 0,600. That row
// ends at 900, below the screen, so the seventh is back at 0,0.
std::vector<Point> tile(const Rect& screen, const std::vector<Rect>& windows)
{
    struct Placed {
        int top, bottom, right, left;
    };
    std::vector<Placed> placed;
    const Point start{screen.x, screen.y};
    const int rightEdge = screen.x + screen.width;
    const int bottomEdge = screen.y + screen.height;
    std::vector<Point> out;
    for (const Rect& window : windows) {
        Point at = start;
        if (!placed.empty()) {
            const Placed& last = placed.back();
            if (last.right < rightEdge) {
                at = Point{last.right, last.top};
            } else if (last.right == rightEdge) {
                placed.clear();
            } else {
                // Searched from the back so that the latest row's first window is found, not that
                // of an earlier row.
                auto rowStart = std::find_if(placed.rbegin(), placed.rend(),
                                             [&](const Placed& p) { return p.left == screen.x; });
                if (rowStart != placed.rend() && rowStart->bottom < bottomEdge)
                    at = Point{screen.x, rowStart->bottom};
                else
                    placed.clear();
            }
        }
        out.push_back(at);
        placed.push_back({at.y, at.y + window.height, at.x + window.width, at.x});
    }
    return out;
}

// Returns a list of its own, so callers can hide, move or raise windows without walking the
// toolkit's list meanwhile.
std::vector<wxTopLevelWindow*> visibleWindows(const wxTopLevelWindow* keep)
{
    std::vector<wxTopLevelWindow*> out;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top != keep && top->IsShown() && !top->IsBeingDeleted())
            out.push_back(top);
    }
    return out;
}

namespace {

// The function passed in must return one corner for each rectangle, in the same order, since
// corners are matched to windows by index. The window kept out of the layout also decides which
// screen is used.
template <class Arrange>
void arrange(wxTopLevelWindow* keep, Arrange how)
{
    const std::vector<wxTopLevelWindow*> windows = visibleWindows(keep);
    std::vector<Rect> sizes;
    for (wxTopLevelWindow* window : windows) {
        const wxRect r = window->GetRect();
        sizes.push_back({r.x, r.y, r.width, r.height});
    }
    const std::vector<Point> corners = how(screenOf(keep), sizes);
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->Move(corners[i].x, corners[i].y);
}

} // namespace

void cascadeWindows(wxTopLevelWindow* keep)
{
    arrange(keep, cascade);
}

void tileWindows(wxTopLevelWindow* keep)
{
    // Unlike cascading, which then falls back to the first display, tiling does nothing without a
    // window to keep.
    if (keep)
        arrange(keep, tile);
}

void hideAll()
{
    for (wxTopLevelWindow* window : visibleWindows(nullptr)) {
        window->Hide();
        // A window hidden here, shown by other means and hidden again is still listed from the
        // first time.
        if (std::find(hiddenByUs.begin(), hiddenByUs.end(), window) == hiddenByUs.end())
            hiddenByUs.push_back(window);
    }
}

void showAll()
{
    std::vector<wxTopLevelWindow*> hidden;
    // The list is emptied before the first Show, so a hideAll that runs meanwhile starts a fresh
    // one.
    hidden.swap(hiddenByUs);
    for (wxTopLevelWindow* window : hidden)
        if (alive(window))
            window->Show();
}

void bringAllToFront()
{
    // Raised in list order, so the last in the list is raised last.
    for (wxTopLevelWindow* window : visibleWindows(nullptr))
        window->Raise();
}

wxTopLevelWindow* activeWindow(wxTopLevelWindow* fallback)
{
    for (wxTopLevelWindow* window : visibleWindows(nullptr))
        if (window->IsActive())
            return window;
    return fallback;
}

} // namespace tarvik::WindowArrangement
