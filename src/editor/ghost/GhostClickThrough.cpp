/*
 * Decides whether a Shift-press on the canvas is meant for another window, and brings that window
 * forward if so. handlePress checks the cheap conditions first, gathers the live top-level windows
 * and lets pick choose among them by geometry alone. Its result tells the caller whether the press
 * was used up.
 */
#include "editor/ghost/GhostClickThrough.h"

#include "platform/preferences/Settings.h"

#include <wx/event.h>
#include <wx/toplevel.h>

namespace tarvik {

std::vector<size_t> GhostClickThrough::pick(const std::vector<Candidate>& windows, const wxPoint& point, bool all)
{
    std::vector<size_t> raised;
    for (size_t i = 0; i < windows.size(); ++i) {
        const Candidate& w = windows[i];
        if (w.isMain || !w.shown)
            continue;
        const wxRect& r = w.screenRect;
        // Both edges count: with x 100 and width 50, a press at 150 still hits and one at 151 does
        // not.
        if (point.x < r.x || point.x > r.x + r.width || point.y < r.y || point.y > r.y + r.height)
            continue;
        raised.push_back(i);
        if (!all)
            break;
    }
    return raised;
}

bool GhostClickThrough::handlePress(wxWindow* canvas, const wxMouseEvent& event)
{
    if (!canvas || !event.ShiftDown())
        return false;
    int32_t ghost = 0;
    readConfigIntValue("MainWindow.ghostMode", ghost);
    if (ghost <= 0)
        return false;
    wxWindow* main = wxGetTopLevelParent(canvas);
    if (!main)
        return false;
    const wxPoint point = canvas->ClientToScreen(event.GetPosition());
    std::vector<wxTopLevelWindow*> windows;
    std::vector<Candidate> candidates;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (!top || top->IsBeingDeleted())
            continue;
        // The two lists grow in step, so an index returned by pick fits either one.
        windows.push_back(top);
        candidates.push_back({top->GetScreenRect(), top->IsShown(), top == main});
    }
    const std::vector<size_t> raised = pick(candidates, point, event.ControlDown());
    for (size_t i : raised) {
        windows[i]->Raise();
        windows[i]->SetFocus();
    }
    return !raised.empty();
}

} // namespace tarvik
