// Key commands of the canvas (passed on by the main window) and find by name.
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/groups/ChangeGroupCommand.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/modules/CutSelectionCommand.h"
#include "model/groups/NodletGroup.h"

#include <wx/intl.h>

namespace tarvik {

// The cases that break have moved or zoomed the view, so they share layoutGroupPins at the end;
// the others return on their own. False means the key was not used, as with 314 and 316 while bit
// 1 is set.
bool Scene::onKeyDown(int32_t bits, int32_t key)
{
    const bool zoomKeys = (bits & 1) != 0;
    switch (key) {
    case 8:
    case 127: {
        std::vector<GLObject*> selection;
        collectSelected(this, selection);
        if (!CutSelectionCommand::actsOn(selection))
            return false;
        // The hovered object may be among those about to be deleted, so it is let go first.
        forgetHovered();
        submit(new CutSelectionCommand(currentGroup(), selection, instance_, CutSelectionCommand::Delete,
                                       wxGetTranslation("Delete Selection")));
        gestureMode = Idle;
        return true;
    }
    case 9: {
        NodletGroup* current = currentGroup();
        // In the topmost group there is no parent to show; the key is still taken.
        if (current && current->getParentGroup())
            submit(new ChangeGroupCommand(current, current->getParentGroup(), instance_));
        return true;
    }
    case 27:
        deselectAll();
        return true;
    case 65:
    case 97:
        if (!(bits & 8))
            return false;
        // Walks a copy, so a setSelected that alters children cannot upset the loop.
        for (GLObject* child : std::vector<GLObject*>(children))
            child->setSelected(true);
        return true;
    case 313:
        position.x = 0.0f;
        position.y = 0.0f;
        if (group_)
            group_->zoom = 1.0;
        break;
    case 314:
    case 316:
        if (zoomKeys)
            return false;
        position.x += key == 314 ? 5.0f : -5.0f;
        break;
    case 315:
    case 317:
        if (zoomKeys)
            zoomStep(key == 315 ? 0.1 : -0.1);
        else
            position.y += key == 315 ? -5.0f : 5.0f;
        break;
    case 366:
        zoomStep(0.1);
        break;
    case 367:
        zoomStep(-0.1);
        break;
    default:
        return false;
    }
    layoutGroupPins();
    return true;
}

// The match is a case-sensitive part of the name: "osc" finds "osc 2" but not "Osc". A group's
// body is also selected when findByName succeeds on the group, and the redraw is requested even
// with no match.
void Scene::selectByName(const std::string& text)
{
    deselectAll();
    for (GLObject* child : children) {
        auto* body = dynamic_cast<Body*>(child);
        if (!body || !body->module)
            continue;
        auto* group = dynamic_cast<NodletGroup*>(body->module);
        if (body->module->getName().find(text) != std::string::npos || (group && group->findByName(text)))
            body->setSelected(true);
    }
    if (CommandCanvas* canvas = commandCanvas())
        canvas->requestFullRedraw();
}

} // namespace tarvik
