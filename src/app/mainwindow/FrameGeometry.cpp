#include "app/mainwindow/FrameGeometry.h"

#include "platform/preferences/Settings.h"
#include "widgets/KeptOuterSize.h"
#include "widgets/WindowHelpers.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace tarvik {

namespace {

FrameGeometry::OnDisplay orDefault(const FrameGeometry::OnDisplay& onDisplay)
{
    return onDisplay ? onDisplay : FrameGeometry::OnDisplay(&FrameGeometry::anyDisplayHolds);
}

std::string key(const wxTopLevelWindow* frame, const char* suffix)
{
    return std::string(frame->GetName().utf8_str().data()) + suffix;
}

// A window manager may put a window elsewhere than the program asked (it
// places it as it likes when the request reaches it too late): once
// mapped, a window away from the place and size asked for is put back
// there, a few times at most and only just after it came up, so that a
// user's own move later is never undone. A window shown but not yet
// placed by the window manager has no place of its own to store. A window
// that came up maximized goes back to its normal place and size the same
// way when it is first un-maximized.
struct Placement {
    bool wanted = false;
    wxRect rect;
    bool shown = false;
    bool mapped = false;
    int moves = 0;
    // The size is put back as well (after an un-maximize).
    bool sized = false;
    bool normalOnUnmaximize = false;
    std::chrono::steady_clock::time_point mappedAt;
    std::unique_ptr<wxTimer> timer;
};

constexpr int kPlacementMoves = 3;
constexpr auto kPlacementTime = std::chrono::seconds(3);
// The toolkit's own requests of a window coming up settle first.
constexpr int kPlacementDelayMs = 200;

std::map<const wxTopLevelWindow*, Placement>& placements()
{
    static std::map<const wxTopLevelWindow*, Placement> all;
    return all;
}

Placement* placementOf(const wxTopLevelWindow* frame)
{
    auto found = placements().find(frame);
    return found == placements().end() ? nullptr : &found->second;
}

bool misplaced(wxTopLevelWindow* frame, Placement& place)
{
    if (!place.wanted || !place.mapped || place.moves >= kPlacementMoves || frame->IsMaximized() ||
        frame->IsFullScreen() || std::chrono::steady_clock::now() - place.mappedAt > kPlacementTime)
        return false;
    // The window manager's own placement may still come.
    return frame->GetPosition() != place.rect.GetPosition() ||
           (place.sized && frame->GetSize() != place.rect.GetSize());
}

void checkPlace(wxTopLevelWindow* frame)
{
    Placement* place = placementOf(frame);
    if (!place || !misplaced(frame, *place) || place->timer->IsRunning())
        return;
    place->timer->StartOnce(kPlacementDelayMs);
}

void putBack(wxTopLevelWindow* frame)
{
    Placement* place = placementOf(frame);
    if (!place || !misplaced(frame, *place))
        return;
    ++place->moves;
    frame->SetSize(place->rect);
    // The toolkit's idea of the decorations may still be a maximized
    // window's: the size is looked at again.
    if (place->sized)
        frame->CallAfter([frame] { checkPlace(frame); });
}

gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    auto* frame = static_cast<wxTopLevelWindow*>(data);
    Placement* place = placementOf(frame);
    if (!place || !place->normalOnUnmaximize || !(event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) ||
        (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED))
        return FALSE;
    // The window manager has no normal place of a window that came up
    // maximized: it would put it in a corner at the toolkit's first size.
    place->normalOnUnmaximize = false;
    place->wanted = true;
    place->sized = true;
    place->moves = 0;
    place->mappedAt = std::chrono::steady_clock::now();
    frame->CallAfter([frame] { checkPlace(frame); });
    return FALSE;
}

void onMapped(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* frame = static_cast<wxTopLevelWindow*>(data);
    Placement* place = placementOf(frame);
    if (!place || place->mapped)
        return;
    place->mapped = true;
    place->mappedAt = std::chrono::steady_clock::now();
    // The window manager's placement arrives with or after the map. The
    // program's first drawing after the map may hold the event loop for
    // seconds on a loaded machine: the time for putting the window back
    // runs from when the program first looks at it again.
    frame->CallAfter([frame] {
        if (Placement* mapped = placementOf(frame))
            mapped->mappedAt = std::chrono::steady_clock::now();
        checkPlace(frame);
    });
}

void followPlacement(wxTopLevelWindow* frame)
{
    auto [found, added] = placements().try_emplace(frame);
    // What the program asks for now; the window manager may already have
    // had its say on a window shown before.
    found->second.wanted = !frame->IsMaximized();
    found->second.rect = frame->GetRect();
    found->second.moves = 0;
    if (!added)
        return;
    found->second.timer = std::make_unique<wxTimer>();
    found->second.timer->Bind(wxEVT_TIMER, [frame](wxTimerEvent&) { putBack(frame); });
    frame->Bind(wxEVT_SHOW, [frame](wxShowEvent& event) {
        if (Placement* place = placementOf(frame); place && event.IsShown())
            place->shown = true;
        event.Skip();
    });
    frame->Bind(wxEVT_MOVE, [frame](wxMoveEvent& event) {
        frame->CallAfter([frame] { checkPlace(frame); });
        event.Skip();
    });
    frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            placements().erase(frame);
        event.Skip();
    });
    if (GtkWidget* widget = frame->GetHandle()) {
        g_signal_connect(widget, "map-event", G_CALLBACK(onMapped), frame);
        g_signal_connect(widget, "window-state-event", G_CALLBACK(onWindowState), frame);
    }
}

// Shown, but not yet placed by the window manager.
bool awaitsPlacement(const wxTopLevelWindow* frame)
{
    const Placement* place = placementOf(frame);
    return place && place->shown && !place->mapped;
}

} // namespace

bool FrameGeometry::anyDisplayHolds(int x, int y)
{
    return wxDisplay::GetFromPoint(wxPoint(x, y)) != wxNOT_FOUND;
}

FrameGeometry::Plan FrameGeometry::planRestore(const std::string& name, Rect stored, const OnDisplay& onDisplay,
                                               Rect workArea)
{
    Plan plan;
    if (!orDefault(onDisplay)(stored.x, stored.y))
        stored.x = stored.y = -1;
    if (name == "TopFrame" && stored.w == -1 && stored.h == -1) {
        stored.w = 800;
        stored.h = 600;
        // A first start shows the patch and the palette side by side on
        // a large screen instead of a small window in its middle.
        if (workArea.w > 0 && workArea.h > 0) {
            stored.w = std::max(stored.w, std::min(int(workArea.w * kFirstShare), workArea.w));
            stored.h = std::max(stored.h, std::min(int(workArea.h * kFirstShare), workArea.h - 2 * kMinCentredTop));
        }
    }
    // A window larger than its display (a small screen, a high display
    // scale, a size stored on a larger one) would be centred off it.
    bool onThisDisplay = false;
    if (workArea.w > 0 && workArea.h > 0 && stored.w >= 0 && stored.h >= 0) {
        stored.w = std::min(stored.w, workArea.w);
        stored.h = std::min(stored.h, workArea.h);
        // A place on this display that would leave part of the window past
        // its right or bottom edge moves in (a place on another display
        // stays as it is).
        onThisDisplay = stored.x >= workArea.x && stored.x < workArea.x + workArea.w &&
                        stored.y >= workArea.y && stored.y < workArea.y + workArea.h;
        if (stored.x != -1 && stored.y != -1 && onThisDisplay) {
            stored.x = std::max(workArea.x, std::min(stored.x, workArea.x + workArea.w - stored.w));
            stored.y = std::max(workArea.y, std::min(stored.y, workArea.y + workArea.h - stored.h));
        }
    }
    if (stored.y >= 0 && stored.y <= 24) {
        stored.y = 25;
        // Below the top bar, a window as tall as the display gives up that
        // room at its bottom, which would otherwise be off the screen.
        if (onThisDisplay && stored.y + stored.h > workArea.y + workArea.h)
            stored.h = std::max(0, workArea.y + workArea.h - stored.y);
    }
    if (stored.w >= 0 && stored.h >= 0) {
        plan.apply.w = stored.w;
        plan.apply.h = stored.h;
        if (stored.x != -1 && stored.y != -1) {
            plan.apply.x = stored.x;
            plan.apply.y = stored.y;
        }
    }
    plan.centre = stored.x == -1 && stored.y == -1;
    return plan;
}

int FrameGeometry::centredTop(int top, int height, Rect workArea)
{
    return tarvik::centredTop(top, height, workArea.y, workArea.w > 0 ? workArea.h : 0);
}

FrameGeometry::Plan FrameGeometry::planRestore(const std::string& name, Rect stored, const OnDisplay& onDisplay)
{
    return planRestore(name, stored, onDisplay, Rect{});
}

void FrameGeometry::restore(wxTopLevelWindow* frame, const OnDisplay& onDisplay)
{
    if (!frame)
        return;
    keepOuterSize(frame);
    Rect stored;
    readConfigIntValue(key(frame, ".x"), stored.x);
    readConfigIntValue(key(frame, ".y"), stored.y);
    readConfigIntValue(key(frame, ".w"), stored.w);
    readConfigIntValue(key(frame, ".h"), stored.h);
    Rect workArea;
    const int display = wxDisplay::GetFromWindow(frame);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    workArea = Rect{area.x, area.y, area.width, area.height};
    const Plan plan = planRestore(frame->GetName().utf8_str().data(), stored, onDisplay, workArea);
    if (plan.apply.w >= 0 && plan.apply.h >= 0) {
        wxPoint at = frame->GetPosition();
        if (plan.apply.x != -1 && plan.apply.y != -1)
            at = wxPoint(plan.apply.x, plan.apply.y);
        frame->SetSize(at.x, at.y, plan.apply.w, plan.apply.h, wxSIZE_AUTO);
    }
    // A size the window was made with may be larger than this display's
    // work area (a high display scale).
    if (const wxSize now = frame->GetSize(); area.width > 0 && area.height > 0 &&
                                             (now.x > area.width || now.y > area.height))
        frame->SetSize(std::min(now.x, area.width), std::min(now.y, area.height));
    if (plan.centre) {
        frame->Centre(wxBOTH);
        const wxPoint at = frame->GetPosition();
        frame->Move(std::max(at.x, area.x), centredTop(at.y, frame->GetSize().y, workArea));
    }
    if (frame->GetName() == "TopFrame")
        FrameGeometry::keepPlace(frame);
}

void FrameGeometry::keepPlace(wxTopLevelWindow* frame)
{
    if (frame)
        followPlacement(frame);
}

void FrameGeometry::maximizeKeepingPlace(wxTopLevelWindow* frame)
{
    if (!frame)
        return;
    followPlacement(frame);
    placementOf(frame)->normalOnUnmaximize = true;
    frame->Maximize(true);
}

wxRect FrameGeometry::placeOf(const wxTopLevelWindow* frame)
{
    if (const Placement* place = placementOf(frame); place && place->wanted && !frame->IsMaximized() &&
                                                     (!place->mapped || place->moves < kPlacementMoves))
        return place->rect;
    return frame->GetRect();
}

void FrameGeometry::save(wxTopLevelWindow* frame, const OnDisplay& onDisplay)
{
    if (!frame || frame->IsMaximized())
        return;
    const wxSize size = frame->GetSize();
    wxPoint at = frame->GetPosition();
    if (!orDefault(onDisplay)(at.x, at.y))
        at = wxPoint(-1, -1);
    if (!awaitsPlacement(frame)) {
        writeConfigIntValue(key(frame, ".x"), at.x);
        writeConfigIntValue(key(frame, ".y"), at.y);
    }
    writeConfigIntValue(key(frame, ".w"), size.x);
    writeConfigIntValue(key(frame, ".h"), size.y);
}

} // namespace tarvik
