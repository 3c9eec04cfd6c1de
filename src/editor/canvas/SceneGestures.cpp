// The mouse half of the canvas controller: presses, releases, double-clicks,
// drags and hover passes on the scene's objects.
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/services/CanvasLink.h"
#include "model/context/InstanceEvent.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Truncates toward zero, so 7 at scale 1.25 is 8.75 and gives pixel 8.
int32_t pixel(double value, double scale)
{
    return int32_t(std::trunc(value * scale));
}

bool isLeftPress(const wxMouseEvent& event)
{
    return event.GetEventType() == wxEVT_LEFT_DOWN;
}

bool isDoubleClick(const wxMouseEvent& event)
{
    return event.GetEventType() == wxEVT_LEFT_DCLICK;
}

} // namespace

bool Scene::toggleHeld(const wxMouseEvent& event)
{
    return event.ShiftDown() || event.ControlDown();
}

CommandCanvas* Scene::commandCanvas() const
{
    return instance_ ? dynamic_cast<CommandCanvas*>(instance_->getCanvas()) : nullptr;
}

NodletGroup* Scene::currentGroup() const
{
    CommandCanvas* canvas = commandCanvas();
    return canvas ? canvas->shownGroup() : group_;
}

// Takes the command over: without a history it is deleted here unrun, so callers must not use it
// after the call.
void Scene::submit(wxCommand* command) const
{
    if (EditHistory* history = EditHistory::of(instance_))
        history->submit(command);
    else
        delete command;
}

// Only the zoom goes into the model-view; the pan offset is left out, so hit tests must subtract
// position themselves.
void Scene::storeModelView()
{
    const float z = float(getZoom());
    modelView_ = Mat4f::scale(z, z, z);
    storeViewport(viewport_);
}

void Scene::readyWithoutGL(int width, int height)
{
    notReady_ = false;
    viewport_ = {0, 0, width, height};
    storeModelView();
}

// Mouse rows count down from the top, OpenGL rows up from the bottom: at height 600, row 100
// becomes 500.
Vec3f Scene::scenePoint(int32_t px, int32_t py, double height) const
{
    return unprojectPoint(float(px), float(height - py));
}

// The old zoom is kept before the change. The floor is 0.25, so 0.3 with a step of -0.1 ends at
// 0.25; there is no ceiling here.
void Scene::zoomStep(double step)
{
    if (!group_)
        return;
    previousZoom = group_->zoom;
    zoomChanged = true;
    group_->zoom = std::max(group_->zoom + step, 0.25);
}

void Scene::setHovered(GLObject* object)
{
    if (hoveredObject && object && hoveredObject->id == object->id)
        return;
    if (hoveredObject)
        hoveredObject->setHover(false);
    if (object)
        object->setHover(true);
    hoveredObject = object;
}

// A release first ends the running gesture: a band is finished on its own, while a moved selection
// or dragged cable changes mode and goes on to the hit test, where the new mode decides what the
// hits mean.
void Scene::onMouse(const wxMouseEvent& event)
{
    if (notReady_)
        return;
    currentX = pixel(event.GetX(), scale_);
    currentY = pixel(event.GetY(), scale_);
    if (event.GetEventType() == wxEVT_LEFT_UP) {
        switch (gestureMode) {
        // A plain click ends here: the press already did the selecting, and the mode stays
        // ObjectPressed.
        case ObjectPressed:
            return;
        case MovingSelection:
            gestureMode = ObjectPressed;
            dragX = dragY = 0;
            pressX = currentX, pressY = currentY;
            // Alt must still be down at the release and the last move step must have run in insert
            // mode; letting go of Alt first just leaves the objects where they were moved.
            if (event.AltDown() && insertMode)
                insertIntoCandidates();
            break;
        case RubberBand:
            bandRelease(event);
            return;
        case DraggingCable:
            gestureMode = CableReleased;
            dragX = dragY = 0;
            pressX = currentX, pressY = currentY;
            break;
        default:
            break;
        }
    }
    const Vec3f at = scenePoint(currentX, currentY, viewport_.height);
    const double u = at.x, v = at.y;
    if (isLeftPress(event)) {
        // The overview takes clicks before any object under it.
        const bool inFrame = radarFrame[0] < radarFrame[2] && radarFrame[0] <= u && u <= radarFrame[2] &&
                             radarFrame[1] <= v && v <= radarFrame[3];
        const bool inContent = radarContent[0] < radarContent[1] && radarContent[0] <= u &&
                               u <= radarContent[1] && radarContent[2] <= v && v <= radarContent[3];
        if (inFrame || inContent) {
            radarNavigate(u, v);
            return;
        }
    }
    std::vector<GLObject*> list;
    // The radar was tested in view coordinates; scene objects move with the pan, so position comes
    // off before their hit test.
    hit(int32_t(std::trunc(u - position.x)), int32_t(std::trunc(v - position.y)), list);
    const bool toggle = toggleHeld(event);
    if (list.empty()) {
        pressX = currentX, pressY = currentY;
        // A toggle press on empty space keeps the selection and the mode, so a pan can follow. A
        // cable dropped there is given up even with a toggle key down, or the mode would stay
        // CableReleased.
        if (!toggle || gestureMode == CableReleased) {
            pressedPins.clear();
            deselectAll();
            gestureMode = Idle;
        }
    } else if (gestureMode == Idle || gestureMode == ObjectPressed) {
        gestureMode = ObjectPressed;
        if (toggle)
            handleHits(list, event);
        else
            handleHits({list.back()}, event);
    } else if (gestureMode == CableReleased) {
        // The mode must still be CableReleased during the call, since handleHits picks the cable
        // branch by it and then clears pressedPins.
        handleHits(list, event);
        gestureMode = Idle;
    }
    if (event.GetEventType() == wxEVT_MIDDLE_DCLICK) {
        position.x = 0.0f;
        position.y = 0.0f;
        if (group_)
            group_->zoom = 1.0;
        layoutGroupPins();
    }
}

GLObject* Scene::topHitAt(const wxMouseEvent& event)
{
    if (notReady_)
        return nullptr;
    const Vec3f at = scenePoint(pixel(event.GetX(), scale_), pixel(event.GetY(), scale_), viewport_.height);
    std::vector<GLObject*> list;
    hit(int32_t(std::trunc(at.x - position.x)), int32_t(std::trunc(at.y - position.y)), list);
    return list.empty() ? nullptr : list.back();
}

// The corners are sorted first, so the band may be drawn in any direction; maxY becomes the bottom
// edge once rows are flipped.
void Scene::bandRelease(const wxMouseEvent& event)
{
    const int32_t minX = std::min(pressX, currentX), maxX = std::max(pressX, currentX);
    const int32_t minY = std::min(pressY, currentY), maxY = std::max(pressY, currentY);
    pressX = currentX, pressY = currentY;
    dragX = dragY = 0;
    const double h = viewport_.height;
    const Vec3f c1 = unprojectPoint(float(minX), float(h - maxY));
    const Vec3f c2 = unprojectPoint(float(maxX), float(h - maxY));
    const Vec3f c3 = unprojectPoint(float(minX), float(h - minY));
    std::vector<GLObject*> list;
    hitBox(int32_t(std::trunc(c1.x - position.x)), int32_t(std::trunc(c1.y - position.y)),
           int32_t(std::trunc(c2.x - position.x)), int32_t(std::trunc(c3.y - position.y)), list);
    if (list.empty()) {
        if (!toggleHeld(event))
            deselectAll();
        gestureMode = Idle;
        return;
    }
    // The mode changes only after this call, because handleHits selects the whole list just while
    // it reads RubberBand.
    handleHits(list, event);
    gestureMode = ObjectPressed;
}

void Scene::radarNavigate(double u, double v)
{
    const int32_t w = int32_t(std::trunc(radarFrame[2] - radarFrame[0]));
    const int32_t h = int32_t(std::trunc(radarFrame[3] - radarFrame[1]));
    const double z = getZoom();
    // At very high zooms the frame shrinks below one unit: nothing to aim at.
    if (w == 0 || h == 0 || z <= 0.0)
        return;
    const int32_t cx = int32_t(std::trunc(w / 2 + radarFrame[0]));
    const int32_t dx = int32_t(std::trunc(cx - u));
    position.x += float(dx * (double(viewport_.width) / w) / z);
    const int32_t cy = int32_t(std::trunc(h / 2 + radarFrame[1]));
    const int32_t dy = int32_t(std::trunc(cy - v));
    position.y += float(dy * (double(viewport_.height) / h) / z);
}

// Each object's treatment depends on the event first and the gesture mode second: presses and
// double-clicks win over the band, cable and hover branches. In the hover branch each object takes
// the hover from the one before, so the last, topmost one keeps it.
void Scene::handleHits(const std::vector<GLObject*>& list, const wxMouseEvent& event)
{
    const bool toggle = toggleHeld(event);
    for (GLObject* object : list) {
        if (object == this)
            continue;
        auto* pin = dynamic_cast<Connector*>(object);
        if (isLeftPress(event)) {
            if (pin && (gestureMode == Idle || gestureMode == ObjectPressed)) {
                // A pin that takes the press ends the pass, so no object after it is handled; in
                // these modes a pin never goes on to the selecting below.
                if (pinPress(pin))
                    return;
                continue;
            }
            // Pressing an object that is already selected keeps the others, so a drag can move
            // them all together.
            if (gestureMode == ObjectPressed && !object->selected && !toggle)
                deselectAll();
            const bool was = object->selected;
            for (GLObject* each : list)
                if (each != this)
                    each->setSelected(true);
            if (toggle)
                object->setSelected(!was);
        } else if (isDoubleClick(event)) {
            if (auto* body = dynamic_cast<Body*>(object)) {
                doubleClickBody(body, event);
                return;
            }
            if (pin && pin->fixed)
                renamePin(pin);
        } else if (gestureMode == RubberBand) {
            object->setSelected(true);
            if (auto* cable = dynamic_cast<Cable*>(object))
                for (Connector* end : {cable->source, cable->target})
                    if (end && !end->fixed) {
                        end->quiet = true;
                        end->setHover(true);
                        end->hoverLock = true;
                        end->quiet = false;
                    }
        } else if (gestureMode == CableReleased) {
            cableRelease(object, event);
        } else {
            setHovered(object);
        }
    }
    if (gestureMode == CableReleased)
        pressedPins.clear();
}

// With a toggle key a group, or the group inside a resampling adapter, is entered; a locked one is
// left alone and nothing else happens. In all other cases parameter -8 is set to true, if the
// module has it, and its update is fired.
void Scene::doubleClickBody(Body* body, const wxMouseEvent& event)
{
    deselectAll();
    Nodlet* module = body->module;
    NodletGroup* entered = dynamic_cast<NodletGroup*>(module);
    if (!entered)
        if (auto* adapter = dynamic_cast<DSPAdapter*>(module); adapter && adapter->isResampling())
            entered = adapter->getGroup();
    if (entered && toggleHeld(event)) {
        Parameter* readOnly = entered->getParameter(NodletGroup::ParamReadOnly);
        bool locked = false;
        if (readOnly && readOnly->getValue(locked) && locked)
            return;
        NodletGroup* left = currentGroup();
        // The command shows the entered group as it runs.
        submit(new ChangeGroupCommand(left, entered, instance_));
        // Where no history took the command the scene still shows the old group, so it switches
        // itself; this is skipped if the command already did so.
        if (group_ != entered)
            reset(entered);
        return;
    }
    Parameter* openUI = module->getParameter(-8);
    if (!openUI)
        return;
    module->setParameterBool(openUI, true);
    module->fireParameterUpdate(openUI, true);
}

void Scene::renamePin(Connector* pin)
{
    if (!group_)
        return;
    // A source inside the group is the group's input, and the other way.
    const int32_t records = pin->direction == 1 ? 0 : 1;
    std::vector<PinInfo>& pins = group_->getConnectors(records);
    if (pin->index < 0 || size_t(pin->index) >= pins.size())
        return;
    std::string name;
    if (!host_.askPinName(pins[size_t(pin->index)].name, name))
        return;
    // The prompt may have run events that changed the group's pins.
    std::vector<PinInfo>& now = group_->getConnectors(records);
    if (size_t(pin->index) < now.size())
        now[size_t(pin->index)].name = name;
}

bool Scene::onDrag(const wxMouseEvent& event)
{
    if (notReady_)
        return false;
    const int32_t cx = pixel(event.GetX(), scale_);
    const int32_t cy = pixel(event.GetY(), scale_);
    const bool pan = toggleHeld(event) || event.MiddleIsDown();
    switch (gestureMode) {
    case Idle:
    case ObjectPressed:
        if (pan) {
            position.x += float(cx - currentX);
            position.y -= float(cy - currentY);
            currentX = cx, currentY = cy;
            return true;
        }
        if (gestureMode == Idle) {
            // Hover runs before the mode changes: in RubberBand mode handleHits would select what
            // lies under the pointer.
            onHover(event);
            gestureMode = RubberBand;
            dragX = cx - pressX, dragY = cy - pressY;
            currentX = cx, currentY = cy;
            return true;
        }
        gestureMode = MovingSelection;
        moveSelection(event, cx, cy);
        return true;
    case DraggingCable:
        onHover(event);
        [[fallthrough]];
    case RubberBand:
        dragX = cx - pressX, dragY = cy - pressY;
        currentX = cx, currentY = cy;
        return true;
    case MovingSelection:
        moveSelection(event, cx, cy);
        return true;
    case CableGrabbed:
        return grab(cx, cy);
    default:
        return false;
    }
}

void Scene::moveSelection(const wxMouseEvent& event, int32_t cx, int32_t cy)
{
    dragX = cx - currentX, dragY = cy - currentY;
    std::vector<GLObject*> selection;
    collectSelected(this, selection);
    insertMode = false;
    // Alt turns this step into an insertion search and cancels a pending pull-out, so one step
    // never does both.
    if (event.AltDown()) {
        insertMode = true;
        pullOutPending = false;
        insertDecision(selection);
    }
    if (selection.empty()) {
        currentX = cx, currentY = cy;
        clearCandidates();
        return;
    }
    if (pullOutPending && !insertMode) {
        // The unlink deletes cables that may be selected: collect again.
        pullOut();
        selection.clear();
        collectSelected(this, selection);
    }
    const double h = viewport_.height;
    // Both ends of the step are unprojected and subtracted, so the pan offset cancels and position
    // is not needed.
    const Vec3f a = unprojectPoint(float(cx), float(h - cy));
    const Vec3f b = unprojectPoint(float(currentX), float(h - currentY));
    bool found = false;
    for (GLObject* object : selection) {
        auto* pin = dynamic_cast<Connector*>(object);
        // The search stands before || so that it runs for every selected source pin, even once an
        // earlier one has found a cable.
        if (insertMode && pin && pin->direction == 1)
            found = insertionSearch(pin) || found;
        if (dynamic_cast<Cable*>(object))
            continue;
        if (instance_)
            instance_->pushEvent(InstanceEvent::Modified, nullptr);
        object->translate(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
    }
    // Not earlier: b above needs the previous pointer position.
    currentX = cx, currentY = cy;
    // Highlights of an earlier step go as soon as no pin finds a cable, which includes every step
    // without Alt.
    if (!found)
        clearCandidates();
}

// The cables are still dereferenced here, so candidates must be cleared before any of them is
// deleted.
void Scene::clearCandidates()
{
    for (Cable* cable : insertCandidates)
        cable->setHover(false);
    insertCandidates.clear();
    candidateMap.clear();
}

// Returns false when nothing is hit and nothing was hovered, or before the scene is ready; a hit
// always gives true.
bool Scene::onHover(const wxMouseEvent& event)
{
    if (notReady_)
        return false;
    const Vec3f at = scenePoint(pixel(event.GetX(), scale_), pixel(event.GetY(), scale_), viewport_.height);
    std::vector<GLObject*> list;
    hit(int32_t(std::trunc(at.x - position.x)), int32_t(std::trunc(at.y - position.y)), list);
    if (list.empty()) {
        if (!hoveredObject)
            return false;
        hoveredObject->setHover(false);
        hoveredObject = nullptr;
        return true;
    }
    handleHits(list, event);
    return true;
}

} // namespace tarvik
