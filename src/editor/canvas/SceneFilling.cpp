#include "editor/canvas/SceneFilling.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "engine/services/PinRebuilder.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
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
        if (!cable->isValid())
            delete scene.removeChild(cable);
    }
}

namespace {

// The new index of a pin: the first new pin of the old one's signal type and
// index within the type; -1 when there is none.
int32_t remapPin(const std::vector<PinInfo>& before, const std::vector<PinInfo>& after, int32_t index)
{
    if (index < 0 || size_t(index) >= before.size())
        return -1;
    const PinInfo& old = before[size_t(index)];
    for (const PinInfo& pin : after)
        if (pin.type == old.type && pin.indexInType == old.indexInType)
            return pin.index;
    return -1;
}

} // namespace

bool rebuildModulePins(Scene* scene, Nodlet* module)
{
    auto* rebuilder = dynamic_cast<PinRebuilder*>(module);
    NodletGroup* group = module ? module->getParentGroup() : nullptr;
    if (!rebuilder || !group)
        return false;
    const std::string uid = module->getUID();
    std::vector<Link> links;
    NodletGroup::getLinksOf(group->getLinks(), uid, links);

    bool cablesRemoved = false;
    for (const Link& link : links) {
        group->unlinkNodlets(link, true);
        if (!scene)
            continue;
        if (Cable* cable = scene->findCable(link)) {
            delete scene->removeChild(cable);
            cablesRemoved = true;
        }
    }

    bool hadBodies = false;
    Vec3f place;
    double width = 0.0;
    double height = 0.0;
    if (scene) {
        std::vector<Body*> bodies;
        scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), module, bodies);
        for (Body* body : bodies) {
            hadBodies = true;
            place = body->position;
            width = std::trunc(body->width);
            height = std::trunc(body->height);
            delete scene->removeChild(body);
        }
    }

    const std::vector<PinInfo> oldInputs = module->getConnectors(0);
    const std::vector<PinInfo> oldOutputs = module->getConnectors(1);
    rebuilder->rebuildPins();
    const std::vector<PinInfo> newInputs = module->getConnectors(0);
    const std::vector<PinInfo> newOutputs = module->getConnectors(1);

    if (scene && hadBodies)
        Body::create(scene, module, place, width, height);

    for (Link link : links) {
        bool mapped;
        if (link.producerUID == uid) {
            link.producerOutput = remapPin(oldOutputs, newOutputs, link.producerOutput);
            mapped = link.producerOutput >= 0;
        } else {
            link.listenerInput = remapPin(oldInputs, newInputs, link.listenerInput);
            mapped = link.listenerInput >= 0;
        }
        if (!mapped)
            continue;
        if (group->linkNodlets(link, true) && scene && cablesRemoved) {
            auto* cable = new Cable(scene, link);
            if (!cable->isValid())
                delete scene->removeChild(cable);
        }
    }

    if (Parameter* fades = module->getParameter(Nodlet::ParamUseFades))
        module->setParameterBool(fades, true);
    module->setProcessingMode(Nodlet::ModeProcess, false);
    return true;
}

} // namespace tarvik
