// The cable gestures of the canvas: rubber cables from pins, grabbing the end
// of a selected cable, channel bundles, and inserting a module into a cable
// or pulling it out of its cables with Option (Alt) held. Every change is a
// link or unlink command on the edit history.
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/gl/SkinColours.h"
#include "editor/commands/links/LinkNodletsBundleCommand.h"
#include "editor/commands/links/UnlinkNodletsBundleCommand.h"
#include "model/groups/NodletGroup.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Copies the pin's non-null cables into a list that callers can index; pullOut takes entry 0 as
// the cable to join through.
std::vector<Cable*> cablesOf(const Connector& pin)
{
    std::vector<Cable*> out;
    for (const auto& [id, cable] : pin.cables)
        if (cable)
            out.push_back(cable);
    return out;
}

// The index serves as a position in the module's pin list for that direction (0 inputs, 1
// outputs); one out of range answers false instead of reading past the list.
bool connected(Nodlet& module, int32_t direction, int32_t index)
{
    std::vector<PinInfo>& pins = module.getConnectors(direction);
    return index >= 0 && size_t(index) < pins.size() && pins[size_t(index)].connections > 0;
}

} // namespace

Link Scene::recordOf(const Connector& producer, const Connector& listener)
{
    return Link{producer.module->getUID(), producer.index, listener.module->getUID(), listener.index};
}

// Scans the shown group's links for an equal one. The gestures below ask this first, so that a
// command does not carry a link the group already has.
bool Scene::linkExists(const Link& link) const
{
    if (!group_)
        return false;
    const std::vector<Link>& links = group_->getLinks();
    return std::find(links.begin(), links.end(), link) != links.end();
}

// Signal types run from 0 to 4; any other is logged and leaves the previous colour in place.
void Scene::rubberColour(int32_t signalType)
{
    if (signalType < 0 || signalType > 4) {
        Log::error("All Channel Type is invalid");
        return;
    }
    rubberCableColour = skinColour(std::string("cable.") + signalWord(signalType) + ".color");
}

void Scene::forgetGesture()
{
    pressedPins.clear();
    grabbedPin = nullptr;
    // Only the cable gestures end here; a rubber band or a moving selection keeps its mode.
    if (gestureMode == DraggingCable || gestureMode == CableGrabbed || gestureMode == CableReleased)
        gestureMode = Idle;
}

// Chooses between the two cable gestures a press on a pin can start. If a cable on the pin is
// selected, its end is grabbed: the pin is kept for grab and the answer is true. Otherwise the pin
// joins pressedPins, a new rubber cable starts and the answer is false.
bool Scene::pinPress(Connector* pin)
{
    for (Cable* cable : cablesOf(*pin))
        if (cable->selected) {
            grabbedPin = pin;
            gestureMode = CableGrabbed;
            return true;
        }
    gestureMode = DraggingCable;
    pressedPins.push_back(pin);
    rubberColour(pin->signalType);
    pressX = currentX, pressY = currentY;
    return false;
}

// Turns grabbed cable ends into rubber cables: each selected cable at the grabbed pin is unlinked,
// and the pin at its far end joins pressedPins, from where cableRelease can link it elsewhere. The
// mode becomes DraggingCable even when nothing was unlinked.
bool Scene::grab(int32_t cx, int32_t cy)
{
    Connector* pin = grabbedPin;
    grabbedPin = nullptr;
    std::vector<Link> unlink;
    Connector* other = nullptr;
    Vec3f anchor{};
    if (pin)
        for (Cable* cable : cablesOf(*pin)) {
            if (!cable->selected)
                continue;
            Connector* end = cable->target == pin ? cable->source : cable->target;
            if (!end)
                continue;
            other = end;
            pressedPins.push_back(end);
            unlink.push_back(cable->link);
            // Where a cable meets the pin: the top edge of an input, the
            // bottom edge of an output.
            anchor = {float(end->position.x + end->width / 2.0),
                      float(end->direction == 0 ? end->position.y + end->height : end->position.y), 0.0f};
        }
    // With several cables the last far end gives both colour and anchor. They are read before the
    // unlink command; afterwards only the copied anchor is used.
    if (other)
        rubberColour(other->signalType);
    // The unlink deletes the cables (and may delete nothing else).
    if (!unlink.empty())
        submit(new UnlinkNodletsBundleCommand(group_, unlink, instance_));
    if (other) {
        // The projected point counts y from the bottom, the press point from the top: in a
        // viewport 600 high, 150.7 truncates to 150 and pressY becomes 450.
        const Vec3f window = project({anchor.x + position.x, anchor.y + position.y, 0.0f}, modelView_,
                                     projection_, viewport_);
        pressX = int32_t(std::trunc(window.x));
        pressY = viewport_.height - int32_t(std::trunc(window.y));
    }
    currentX = cx, currentY = cy;
    gestureMode = DraggingCable;
    return true;
}

// Links the pressed pins that fit the pin under the release: same signal type, opposite direction.
// New links are gathered into one command, so several dragged cables are made together. With the
// toggle key held, each fitting pin goes to channelBundle instead, which submits its own command.
// A release on anything but a pin does nothing.
void Scene::cableRelease(GLObject* object, const wxMouseEvent& event)
{
    auto* target = dynamic_cast<Connector*>(object);
    if (!target)
        return;
    std::vector<Link> links;
    for (Connector* pressed : pressedPins) {
        if (pressed == target || pressed->signalType != target->signalType ||
            pressed->direction == target->direction)
            continue;
        // Two pins of one body are not linked, and such a pair ends the loop; links gathered
        // before it are still submitted. The group's own pins have the scene as parent, so the
        // test against this lets them be linked straight to each other.
        if (pressed->getParent() == target->getParent() && pressed->getParent() != this)
            break;
        // Direction 1 is the producing side, so the cable may be drawn either way round.
        const Connector& producer = pressed->direction == 1 ? *pressed : *target;
        const Connector& listener = pressed->direction == 1 ? *target : *pressed;
        if (toggleHeld(event)) {
            channelBundle(producer, listener);
            continue;
        }
        const Link link = recordOf(producer, listener);
        if (!linkExists(link))
            links.push_back(link);
    }
    if (!links.empty())
        submit(new LinkNodletsBundleCommand(group_, links, instance_));
}

// Links channels from the two pins onwards, pairing by signal type: each output takes the next
// input of its type not yet taken. Outputs typed 0, 0, 1 against inputs typed 0, 1, 0, both from
// index 0, give 0 to 0, 1 to 2 and 2 to 1. An output with no input of its type left gets no link.
void Scene::channelBundle(const Connector& producerPin, const Connector& listenerPin)
{
    const std::string a = producerPin.module->getUID();
    const std::string b = listenerPin.module->getUID();
    Nodlet* producer = findNodletByUID(a);
    Nodlet* listener = findNodletByUID(b);
    if (!producer || !listener)
        return;
    NodletGroup* current = currentGroup();
    // The shown group's own pins run the other way.
    const bool reversedProducer = a == b || producer == current;
    const bool reversedListener = a == b || listener == current;
    const std::vector<PinInfo> outs = producer->getConnectors(reversedProducer ? 0 : 1);
    const std::vector<PinInfo> ins = listener->getConnectors(reversedListener ? 1 : 0);
    int32_t counters[5] = {};
    std::vector<Link> bundle;
    const int32_t r = producerPin.index;
    const int32_t k = listenerPin.index;
    for (int32_t n = std::max(r, 0); size_t(n) < outs.size(); ++n) {
        const int32_t t = outs[size_t(n)].type;
        if (t < 0 || t > 4)
            continue;
        int32_t seen = 0;
        for (size_t m = size_t(std::max(k, 0)); m < ins.size(); ++m) {
            if (ins[m].type != t)
                continue;
            if (seen++ < counters[t])
                continue;
            // Counted even when the link exists already, so that repeating the gesture on a
            // finished bundle adds nothing instead of shifting to later inputs.
            ++counters[t];
            const Link link{a, n, b, ins[m].index};
            if (!linkExists(link))
                bundle.push_back(link);
            break;
        }
    }
    if (!bundle.empty())
        submit(new LinkNodletsBundleCommand(group_, bundle, instance_));
}

// Looks only at the first selected object, which must be a pin. Its module needs both an input and
// an output to sit in a cable, otherwise insert mode ends. One connection on either side turns the
// gesture into a pull-out; an unconnected module leaves insertMode as it was.
void Scene::insertDecision(const std::vector<GLObject*>& selection)
{
    if (selection.empty())
        return;
    auto* pin = dynamic_cast<Connector*>(selection.front());
    if (!pin || !pin->module)
        return;
    Nodlet& module = *pin->module;
    const std::vector<PinInfo> ins = module.getConnectors(0);
    const std::vector<PinInfo> outs = module.getConnectors(1);
    if (ins.empty() || outs.empty()) {
        insertMode = false;
        return;
    }
    bool linked = std::any_of(ins.begin(), ins.end(),
                              [&](const PinInfo& p) { return connected(module, 0, p.index); });
    if (!linked)
        linked = std::any_of(outs.begin(), outs.end(),
                             [&](const PinInfo& p) { return connected(module, 1, p.index); });
    if (linked) {
        insertMode = false;
        pullOutPending = true;
    }
}

// Looks for cables under the output pin's box and answers whether a candidate lies there, even one
// marked earlier. candidateMap ties a cable's id to the output that met it, insertCandidates holds
// the highlighted cables, and insertIntoCandidates uses both.
bool Scene::insertionSearch(Connector* output)
{
    const int32_t x = int32_t(std::trunc(output->position.x));
    const int32_t y = int32_t(std::trunc(output->position.y));
    std::vector<GLObject*> list;
    hitBox(x, y, int32_t(std::trunc(x + output->width)), int32_t(std::trunc(y + output->height)), list);
    Cable* first = nullptr;
    for (GLObject* object : list)
        if ((first = dynamic_cast<Cable*>(object)))
            break;
    if (!first)
        return false;
    const std::string uid = output->module->getUID();
    if ((first->source && first->source->module->getUID() == uid) ||
        (first->target && first->target->module->getUID() == uid))
        return false;
    // An output index is mapped to one cable at a time: while output 0 holds cable 7, meeting
    // cable 9 adds no entry. Another output over cable 7 replaces its entry.
    const bool indexTaken = std::any_of(candidateMap.begin(), candidateMap.end(),
                                        [&](const auto& entry) { return entry.second->index == output->index; });
    if (!indexTaken)
        candidateMap[first->id] = output;
    bool found = false;
    for (GLObject* object : list) {
        auto* cable = dynamic_cast<Cable*>(object);
        if (!cable || object == this)
            continue;
        auto entry = candidateMap.find(cable->id);
        if (entry == candidateMap.end() || !cable->target || cable->target->signalType != entry->second->signalType)
            continue;
        if (std::find(insertCandidates.begin(), insertCandidates.end(), cable) == insertCandidates.end()) {
            cable->setHover(true);
            insertCandidates.push_back(cable);
        }
        found = true;
    }
    return found;
}

// Splits each candidate cable around the one selected module: A.0 to B.2 becomes A.0 to M.1 and
// M.1 to B.2 when M's input 1 and output 1 are selected and share the marked pin's signal type and
// channel. Without exactly one selected body and both pins, the cable stays linked as it is.
void Scene::insertIntoCandidates()
{
    std::vector<Link> unlink;
    std::vector<Link> link;
    for (Cable* cable : insertCandidates) {
        // The mark comes off before the checks, so that cables skipped below lose it too.
        cable->setHover(false);
        std::vector<GLObject*> selection;
        collectSelected(this, selection);
        int bodies = 0;
        Nodlet* module = nullptr;
        for (GLObject* object : selection)
            if (auto* body = dynamic_cast<Body*>(object)) {
                ++bodies;
                module = body->module;
            }
        auto entry = candidateMap.find(cable->id);
        if (bodies != 1 || entry == candidateMap.end() || !cable->source || !cable->target)
            continue;
        const Connector* marked = entry->second;
        const Connector* in = nullptr;
        const Connector* out = nullptr;
        for (GLObject* object : selection) {
            auto* pin = dynamic_cast<Connector*>(object);
            if (!pin || pin->signalType != marked->signalType || pin->channel != marked->channel)
                continue;
            (pin->direction == 1 ? out : in) = pin;
        }
        if (!in || !out || in->signalType != out->signalType)
            continue;
        unlink.push_back(cable->link);
        const std::string uid = module->getUID();
        const Link first{cable->link.producerUID, cable->link.producerOutput, uid, in->index};
        const Link second{uid, out->index, cable->link.listenerUID, cable->link.listenerInput};
        for (const Link& each : {first, second})
            if (!linkExists(each))
                link.push_back(each);
    }
    // The map's pins and cables may go with the commands below.
    candidateMap.clear();
    insertCandidates.clear();
    insertMode = false;
    NodletGroup* current = currentGroup();
    if (!unlink.empty())
        submit(new UnlinkNodletsBundleCommand(current, unlink, instance_));
    if (!link.empty())
        submit(new LinkNodletsBundleCommand(current, link, instance_));
}

// Takes the one selected module out of its cables and joins their far ends: A.0 to M.0 and M.0 to
// B.1 become A.0 to B.1. The k-th input of a signal type is paired with the k-th output of that
// type, and a pair counts only if both pins are connected and selected.
void Scene::pullOut()
{
    pullOutPending = false;
    std::vector<GLObject*> selection;
    collectSelected(this, selection);
    int bodies = 0;
    Nodlet* module = nullptr;
    for (GLObject* object : selection)
        if (auto* body = dynamic_cast<Body*>(object)) {
            ++bodies;
            module = body->module;
        }
    if (bodies != 1 || !module)
        return;
    auto selectedPin = [&](int32_t direction, int32_t index) -> Connector* {
        for (GLObject* object : selection)
            if (auto* pin = dynamic_cast<Connector*>(object);
                pin && pin->module == module && pin->direction == direction && pin->index == index)
                return pin;
        return nullptr;
    };
    std::vector<Link> unlink;
    std::vector<Link> link;
    for (int32_t t = 0; t <= 4; ++t) {
        std::vector<PinInfo> ins, outs;
        module->getConnectorsOfType(0, t, ins);
        module->getConnectorsOfType(1, t, outs);
        for (size_t k = 0; k < ins.size() && k < outs.size(); ++k) {
            if (!connected(*module, 1, outs[k].index) || !connected(*module, 0, ins[k].index))
                continue;
            Connector* outPin = selectedPin(1, outs[k].index);
            Connector* inPin = selectedPin(0, ins[k].index);
            if (!outPin || !inPin)
                continue;
            const std::vector<Cable*> oc = cablesOf(*outPin);
            const std::vector<Cable*> ic = cablesOf(*inPin);
            if (oc.empty() || ic.empty())
                continue;
            unlink.push_back(oc[0]->link);
            unlink.push_back(ic[0]->link);
            const Link joined{ic[0]->link.producerUID, ic[0]->link.producerOutput, oc[0]->link.listenerUID,
                              oc[0]->link.listenerInput};
            // A joining link that exists already would be made by nobody
            // and its undo would take the existing one away.
            if (!linkExists(joined) && std::find(link.begin(), link.end(), joined) == link.end())
                link.push_back(joined);
            const ptrdiff_t d = ptrdiff_t(oc.size()) - ptrdiff_t(ic.size());
            for (ptrdiff_t i = 1; i <= -d; ++i)
                unlink.push_back(ic[size_t(i)]->link);
            for (ptrdiff_t i = 1; i <= d; ++i)
                unlink.push_back(oc[size_t(i)]->link);
        }
    }
    // Both lists are complete before the first command runs, because unlinking deletes the cables
    // they were read from.
    NodletGroup* current = currentGroup();
    if (!unlink.empty())
        submit(new UnlinkNodletsBundleCommand(current, unlink, instance_));
    if (!link.empty())
        submit(new LinkNodletsBundleCommand(current, link, instance_));
}

} // namespace tarvik
