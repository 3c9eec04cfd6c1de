#include "app/mainwindow/FrameGeometry.h"

#include "platform/preferences/Settings.h"

#include <algorithm>

#include <wx/display.h>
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
    if (stored.y >= 0 && stored.y <= 24)
        stored.y = 25;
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

FrameGeometry::Plan FrameGeometry::planRestore(const std::string& name, Rect stored, const OnDisplay& onDisplay)
{
    return planRestore(name, stored, onDisplay, Rect{});
}

void FrameGeometry::restore(wxTopLevelWindow* frame, const OnDisplay& onDisplay)
{
    if (!frame)
        return;
    Rect stored;
    readConfigIntValue(key(frame, ".x"), stored.x);
    readConfigIntValue(key(frame, ".y"), stored.y);
    readConfigIntValue(key(frame, ".w"), stored.w);
    readConfigIntValue(key(frame, ".h"), stored.h);
    Rect workArea;
    const int display = wxDisplay::GetFromWindow(frame);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    workArea.w = area.width;
    workArea.h = area.height;
    const Plan plan = planRestore(frame->GetName().utf8_str().data(), stored, onDisplay, workArea);
    if (plan.apply.w >= 0 && plan.apply.h >= 0) {
        wxPoint at = frame->GetPosition();
        if (plan.apply.x != -1 && plan.apply.y != -1)
            at = wxPoint(plan.apply.x, plan.apply.y);
        frame->SetSize(at.x, at.y, plan.apply.w, plan.apply.h, wxSIZE_AUTO);
    }
    if (plan.centre) {
        frame->Centre(wxBOTH);
        const wxPoint at = frame->GetPosition();
        if (at.y < kMinCentredTop)
            frame->Move(at.x, kMinCentredTop);
    }
}

void FrameGeometry::save(wxTopLevelWindow* frame, const OnDisplay& onDisplay)
{
    if (!frame || frame->IsMaximized())
        return;
    const wxSize size = frame->GetSize();
    wxPoint at = frame->GetPosition();
    if (!orDefault(onDisplay)(at.x, at.y))
        at = wxPoint(-1, -1);
    writeConfigIntValue(key(frame, ".x"), at.x);
    writeConfigIntValue(key(frame, ".y"), at.y);
    writeConfigIntValue(key(frame, ".w"), size.x);
    writeConfigIntValue(key(frame, ".h"), size.y);
}

} // namespace tarvik
