// The canvas window's mouse handlers: they capture, keep the last mouse
// position, pass the events to the scene and redraw. A press holds the mouse
// until its release, or until another window takes it (a modal dialog, a
// menu): then the gesture ends there as its release would.
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "editor/ghost/GhostClickThrough.h"
#include "model/groups/NodletGroup.h"

#include <cmath>
#include <utility>

namespace tarvik {

void Patchbay::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_RIGHT_DOWN)
        onRightDown(event);
    else if (type == wxEVT_RIGHT_UP)
        onRightUp(event);
    else if (type == wxEVT_LEFT_DOWN)
        onLeftDown(event);
    else if (type == wxEVT_LEFT_UP)
        onLeftUp(event);
    else if (type == wxEVT_MIDDLE_DOWN)
        onMiddleDown(event);
    else if (type == wxEVT_MIDDLE_UP)
        onMiddleUp(event);
    else if (type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK)
        onDoubleClick(event);
    else if (type == wxEVT_MOTION)
        onMotion(event);
    else if (type == wxEVT_MOUSEWHEEL)
        onMouseWheel(event);
}

void Patchbay::rememberMouse(const wxMouseEvent& event)
{
    lastMouseX = int(std::trunc(event.GetX() * backingScale_));
    lastMouseY = int(std::trunc(event.GetY() * backingScale_));
}

void Patchbay::onRightDown(wxMouseEvent& event)
{
    rightButtonDown = true;
    makeCurrent();
    rememberMouse(event);
    scene_->onMouse(event);
    // A right press on an unselected body makes it the only selection; on a
    // selected one the selection stays for the menu. The body is the one
    // under the pointer, never one that only still wears a hover mark.
    if (auto* body = dynamic_cast<Body*>(scene_->topHitAt(event)); body && body->getParent() == scene_) {
        if (scene_->selectionCount() == 0 || !body->selected) {
            scene_->deselectAll();
            body->setSelected(true);
        }
    }
    requestRedraw();
    updateEditMenus();
}

void Patchbay::onLeftDown(wxMouseEvent& event)
{
    SetFocus();
    makeCurrent();
    // In ghost mode a Shift-press may be meant for a window behind ours.
    if (GhostClickThrough::handlePress(this, event))
        return;
    if (!HasCapture())
        CaptureMouse();
    startGesture(wxMOUSE_BTN_LEFT, event);
    rememberMouse(event);
    scene_->onMouse(event);
    requestRedraw();
    updateEditMenus();
}

void Patchbay::onLeftUp(wxMouseEvent& event)
{
    rightButtonDown = false;
    if (HasCapture())
        ReleaseMouse();
    if (endGesture())
        return;
    makeCurrent();
    rememberMouse(event);
    scene_->onMouse(event);
    requestRedraw();
    updateEditMenus();
}

void Patchbay::onMiddleDown(wxMouseEvent& event)
{
    if (!HasCapture())
        CaptureMouse();
    startGesture(wxMOUSE_BTN_MIDDLE, event);
    makeCurrent();
    scene_->onMouse(event);
}

void Patchbay::onMiddleUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    if (endGesture())
        return;
    makeCurrent();
    scene_->onMouse(event);
}

void Patchbay::startGesture(wxMouseButton button, const wxMouseEvent& event)
{
    gestureButton_ = button;
    gesturePoint_ = event.GetPosition();
    gestureLost_ = false;
}

bool Patchbay::endGesture()
{
    gestureButton_ = wxMOUSE_BTN_NONE;
    return std::exchange(gestureLost_, false);
}

void Patchbay::onCaptureLost(wxMouseCaptureLostEvent&)
{
    const wxMouseButton button = gestureButton_;
    if (button == wxMOUSE_BTN_NONE)
        return;
    endGesture();
    gestureLost_ = true;
    // The release the user will make is gone with the mouse: the scene gets
    // one where the gesture last saw the mouse, without modifier keys.
    wxMouseEvent release(button == wxMOUSE_BTN_MIDDLE ? wxEVT_MIDDLE_UP : wxEVT_LEFT_UP);
    release.SetPosition(gesturePoint_);
    release.SetEventObject(this);
    if (button == wxMOUSE_BTN_LEFT)
        rightButtonDown = false;
    makeCurrent();
    scene_->onMouse(release);
    requestRedraw();
    updateEditMenus();
}

void Patchbay::onDoubleClick(wxMouseEvent& event)
{
    makeCurrent();
    scene_->onMouse(event);
    requestRedraw();
}

void Patchbay::onMotion(wxMouseEvent& event)
{
    bool changed = false;
    if (event.LeftIsDown() || event.MiddleIsDown()) {
        if (!HasCapture())
            return;
        gesturePoint_ = event.GetPosition();
        makeCurrent();
        changed = scene_->onDrag(event);
    } else {
        double fired = 0.0;
        if (!mouseGate_.advance(hostSeconds(), fired))
            return;
        makeCurrent();
        scene_->currentX = int32_t(std::trunc(event.GetX() * scene_->getScale()));
        scene_->currentY = int32_t(std::trunc(event.GetY() * scene_->getScale()));
        changed = scene_->onHover(event);
    }
    if (changed)
        requestRedraw();
}

double Patchbay::wheelStep(int rotation, int delta)
{
    return delta == 0 ? 0.0 : double(rotation / delta) * 0.1;
}

void Patchbay::onMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        return;
    makeCurrent();
    if (!wheelAsZoom_)
        return;
    scene_->zoomStep(wheelStep(event.GetWheelRotation(), event.GetWheelDelta()));
    scene_->layoutGroupPins();
    requestRedraw();
}

void Patchbay::hideModuleWindows(NodletGroup* group)
{
    if (!group)
        return;
    std::vector<std::string> uids;
    group->getChildUIDs(uids);
    for (const std::string& uid : uids) {
        Nodlet* module = findNodletByUID(uid);
        if (!module)
            continue;
        if (NodletGUI* window = module->getGUI())
            window->show(false);
        if (auto* inner = dynamic_cast<NodletGroup*>(module))
            hideModuleWindows(inner);
    }
}

} // namespace tarvik
