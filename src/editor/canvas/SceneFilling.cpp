/*
 * Fills a scene from its group's model and renews one module's body after its pins change. Bodies
 * and group pins have to be there before the cables, because a cable looks its pins up in the
 * scene and is dropped again if it is not valid. The rebuild follows the same order: old cables
 * and bodies go, the module relinks itself, then a new body and its cables are made from the
 * current links.
 */
#include "editor/canvas/SceneFilling.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "engine/services/CanvasLink.h"
#include "model/groups/NodletGroup.h"
#include "util/Log.h"
#include "widgets/skin/Skin.h"

#include <cmath>

namespace tarvik {

void addModuleBodies(Scene& scene, double backingScale)
{
    NodletGroup* group = scene.getGroup();
    if (!group)
        return;
    std::vector<std::string> uids;
    group->getChildUIDs(uids);
    for (const std::string& uid : uids)
        if (Nodlet* module = group->getNodlet(uid))
            Body::create(&scene, module, Vec3f{}, 100.0, 20.0 * backingScale);
}

void addGroupPins(Scene& scene, double backingScale)
{
    NodletGroup* group = scene.getGroup();
    if (!group)
        return;
    Skin* skin = Skin::instance();
    // Pins are squares of the truncated spacing, set two sides apart: a spacing of 10 at scale 1.5
    // gives s = 15 and x = -50, -20, 10.
    auto row = [&](int32_t list, int32_t direction, double spacing, float y) {
        double s = std::trunc(spacing * backingScale);
        const std::vector<PinInfo> pins = group->getConnectors(list);
        for (size_t k = 0; k < pins.size(); ++k) {
            auto* pin = new Connector(&scene, group, direction, pins[k].type, pins[k].index, s, s,
                                      pins[k].indexInType, {float(2 * s * double(k) - 50.0), y, 0.0f});
            pin->fixed = true;
            pin->scale = backingScale;
        }
    };
    // Inside the group its inputs are sources and its outputs destinations.
    row(0, 1, skin->outSpacing(), 200.0f);
    row(1, 0, skin->inSpacing(), -200.0f);
}

void addLinkCables(Scene& scene)
{
    NodletGroup* group = scene.getGroup();
    if (!group)
        return;
    for (const Link& link : group->getLinks()) {
        auto* cable = new Cable(&scene, link);
        // Only the scene's cable goes; the link stays in the group.
        if (!cable->isValid())
            delete scene.removeChild(cable);
    }
}

namespace {

// The module's place on the scene while its pins are rebuilt.
struct TakenBodies {
    bool had = false;
    bool cablesRemoved = false;
    Vec3f place;
    double width = 0.0;
    double height = 0.0;
};

// Takes the cables of the links and the module's bodies off the scene.
TakenBodies takeOffScene(Scene& scene, Nodlet* module, const std::vector<Link>& links)
{
    TakenBodies taken;
    // Cables go before the bodies, since removing a body takes its cables along and cablesRemoved
    // would then stay false.
    for (const Link& link : links)
        if (Cable* cable = scene.findCable(link)) {
            delete scene.removeChild(cable);
            taken.cablesRemoved = true;
        }
    std::vector<Body*> bodies;
    scene.findBodies(scene.getChildren().begin(), scene.getChildren().end(), module, bodies);
    // If the module has several bodies, the last one's place and size are kept and a single body
    // is put back.
    for (Body* body : bodies) {
        taken.had = true;
        taken.place = body->position;
        taken.width = std::trunc(body->width);
        taken.height = std::trunc(body->height);
        delete scene.removeChild(body);
    }
    return taken;
}

// A new body at the old place, with a cable for every link the module has now.
void putBackOnScene(Scene& scene, Nodlet* module, NodletGroup& group, const TakenBodies& taken)
{
    if (taken.had)
        Body::create(&scene, module, taken.place, taken.width, taken.height);
    if (!taken.cablesRemoved)
        return;
    std::vector<Link> links;
    NodletGroup::getLinksOf(group.getLinks(), module->getUID(), links);
    for (const Link& link : links) {
        auto* cable = new Cable(&scene, link);
        if (!cable->isValid())
            delete scene.removeChild(cable);
    }
}

} // namespace

// Answers false, with nothing changed, for a null module, one that cannot relink itself or one
// without a parent group. A null scene still relinks the model.
bool rebuildModulePins(Scene* scene, Nodlet* module)
{
    // A plug-in host relinks itself: its latency pin follows its channels.
    auto* relinker = dynamic_cast<IOChangeRelinker*>(module);
    NodletGroup* group = module ? module->getParentGroup() : nullptr;
    if (!relinker || !group)
        return false;
    // Collected before relinking, because the scene's cables are found by the links they were made
    // from.
    std::vector<Link> links;
    NodletGroup::getLinksOf(group->getLinks(), module->uidRef(), links);
    const TakenBodies taken = scene ? takeOffScene(*scene, module, links) : TakenBodies{};
    relinker->relinkAfterIOChange();
    if (scene)
        putBackOnScene(*scene, module, *group, taken);
    return true;
}

} // namespace tarvik
