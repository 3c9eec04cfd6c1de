// The unit's parameters as module parameters: building them, values in both
// directions without echo, and the unit's own changes of its lists.
#include "engine/NodletInstance.h"
#include "hosts/au/NodletAU.h"

#include "model/context/InstanceEvent.h"
#include "model/context/GUIContainer.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Control.h"
#include "model/parameters/ParameterLink.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "util/Log.h"

#include <cstring>

namespace tarvik {

using namespace au;

namespace {

// Mirrors the unit's parameters as module parameters and carries values both ways. Building reads
// the unit's id list, gives each entry the next module id and enters the pair in two lookup tables
// guarded by tablesLock_. A change in the unit arrives through onUnitEvent and goes by unit id to
// the module parameter; a change in the module arrives through parameterChanged and goes by module
// id to the unit. When the unit replaces its list, links and exported parameters are saved under
// their module ids, the old parameters withdrawn, the list built again and the connections
// restored by id.
struct UnitParameterKind {
    int control;
    double step;
    const char* unitText;
    uint16_t decimals;
};

// Picks control, step, unit text and decimals from the unit's code. Code 13 gives a slider marked
// "dB" with 3 decimals; an indexed parameter becomes a choice only if the unit supplied strings
// for it.
UnitParameterKind unitParameterKind(uint32_t unitCode, bool hasStrings)
{
    static const char* const texts[] = {"",        "",      "",       "%",     "s",      "sampleFrames", "degrees",
                                        "x",       "Hz",    "cents",  "semitones", "",   "",             "dB",
                                        "",        "degrees", "",     "",      "",       "m",            "cents",
                                        "octaves", "bpm",   "beats",  "ms"};
    switch (unitCode) {
    case kUnitIndexed:
        return hasStrings ? UnitParameterKind{static_cast<int>(Control::Choice), 1.0, "", 0}
                          : UnitParameterKind{static_cast<int>(Control::Slider), 6.0, "", 0};
    case kUnitBoolean:
        return {static_cast<int>(Control::Checkbox), 0.01, "", 3};
    // These two differ from the default case only in showing no decimals.
    case 11:
    case 12:
        return {static_cast<int>(Control::Slider), 0.01, "", 0};
    default:
        // The table has 25 entries, codes 0 to 24, so the bound must move with it; a higher code
        // gets an empty unit text.
        return {static_cast<int>(Control::Slider), 0.01, unitCode < 25 ? texts[unitCode] : "", 3};
    }
}

// Unit texts are ASCII; anything else counts as a failed conversion.
bool unitAsciiText(const char* text, size_t limit, std::string& out)
{
    if (!text)
        return false;
    const size_t n = strnlen(text, limit);
    // Reaching the limit means no terminator was found within it: with a limit of 512 the longest
    // accepted text has 511 characters. out is written only on success, so callers keep what they
    // had on failure.
    if (n == limit)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) > 0x7F)
            return false;
    out.assign(text, n);
    return true;
}

std::vector<std::string> unitChoiceTexts(const std::vector<std::string>& strings)
{
    std::vector<std::string> out;
    for (const std::string& s : strings) {
        std::string t;
        // An unusable text becomes a blank rather than being dropped, because a choice is known by
        // its position: dropping entry 1 of 4 would move entries 2 and 3 down by one.
        out.push_back(unitAsciiText(s.c_str(), 512, t) ? t : " ");
    }
    return out;
}

bool unitHiddenName(const std::string& name)
{
    // The match is exact and case-sensitive, so "Hidden" stays visible.
    return name.empty() || name == "reserved" || name == "hidden" || name == "n/a" || name == "unused" ||
           name == "unnamed";
}

} // namespace

// Reads the ids in two steps, first the size in bytes and then the list. Any failure leaves the
// module without new parameters for this scope and element, and the caller is not told.
void NodletAU::buildParameterList(uint32_t scope, uint32_t element, bool relink)
{
    std::vector<uint32_t> ids;
    {
        uint32_t size = 0;
        if (unit->getPropertyInfo(kPropertyParameterList, scope, element, &size, nullptr) != kNoErr || size < 4)
            return;
        const size_t count = std::min<size_t>(size / 4, kMaxParameters);
        if (size / 4 > kMaxParameters)
            Log::error("%s lists %u parameters; using the first %zu", getInstanceName().c_str(), size / 4, kMaxParameters);
        ids.assign(size / 4, 0);
        uint32_t read = size;
        if (unit->getProperty(kPropertyParameterList, scope, element, ids.data(), &read) != kNoErr)
            return;
        // The second read may return less than the first announced: 40 bytes promise 10 ids, but
        // if 32 are delivered only 8 are used. The limit on parameters is applied here as well.
        ids.resize(std::min<size_t>(count, read / 4));
    }
    for (uint32_t id : ids) {
        PAUParameterInfo info;
        uint32_t size = sizeof info;
        // The unit's parameter id travels in the element argument for this property. An id without
        // info is skipped before it takes a module id, so module ids stay consecutive.
        if (unit->getProperty(kPropertyParameterInfo, scope, id, &info, &size) != kNoErr)
            continue;
        addUnitParameter(scope, element, id, info, relink);
    }
}

void NodletAU::addUnitParameter(uint32_t scope, uint32_t element, uint32_t unitId, const PAUParameterInfo& info,
                                bool relink)
{
    // The name is a prefix plus the parameter's own text. Element 2 of the part scope gives "Part
    // 3 : ", and a clump called "Filter" gives "Filter : ".
    std::string name;
    if (scope == kScopePart)
        name = "Part " + std::to_string(element + 1) + " : ";
    if (info.flags & kParameterFlagHasClump) {
        PAUTextQuery query;
        query.inID = info.clumpID;
        uint32_t size = sizeof query;
        std::string clump;
        if (unit->getProperty(kPropertyParameterClumpName, scope, 0, &query, &size) == kNoErr &&
            unitAsciiText(query.text, sizeof query.text, clump))
            name = clump + " : ";
    }
    std::string own;
    if (info.flags & kParameterFlagHasCFNameString) {
        if (unitAsciiText(info.cfNameString, 1024, own))
            name += own;
    } else if (unitAsciiText(info.name, sizeof info.name + 1, own)) {
        name += own;
    }

    std::vector<std::string> strings;
    // Strings are asked for on indexed parameters only. Success decides three things together: the
    // choice control, the integer-step curve and the filling of the choices.
    const bool hasStrings = info.unit == kUnitIndexed &&
                            unit->getStrings(kPropertyParameterValueStrings, scope, unitId, strings) == kNoErr;
    const UnitParameterKind kind = unitParameterKind(info.unit, hasStrings);
    double minimum = info.minValue, maximum = info.maxValue;
    // A checkbox needs the range 0 to 1, whatever limits the unit reports.
    if (info.unit == kUnitBoolean) {
        minimum = 0.0;
        maximum = 1.0;
    }
    const int32_t moduleId = static_cast<int32_t>(nextModuleParamId);
    auto* p = new Parameter(this, moduleId, name, static_cast<double>(info.defaultValue), minimum, maximum, kind.step,
                            kind.control, true, kind.unitText, kind.decimals,
                            hasStrings ? Parameter::CurveIntegerSteps : Parameter::CurveLinear);
    if (hasStrings)
        p->addChoices(unitChoiceTexts(strings));
    // A refused parameter still belongs to this function and is deleted here. Its table entries
    // are made all the same, so code that finds an id in the tables must still check getParameter
    // for null.
    if (!addParameter(p)) {
        delete p;
        p = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(tablesLock_);
        if (info.flags & kParameterFlagValuesHaveStrings)
            paramsWithValueText.insert(moduleId);
        unitParamToModuleId.emplace(unitId, UnitParam{unitId, scope, element, moduleId});
        moduleIdToUnitParam.emplace(moduleId, UnitParam{unitId, scope, element, moduleId});
    }
    PAUEvent event;
    event.kind = PAUEvent::ParameterValueChange;
    // parameterListChanged removes this registration with an address built from the same four
    // parts; the two must stay alike.
    event.address = {unit.get(), unitId, scope, element};
    eventListener->addEventType(this, event);
    // Hiding comes before the pool step, which takes visible parameters only. A hidden parameter
    // keeps its table entries and its event registration.
    if (p && unitHiddenName(name))
        p->setVisible(false);
    // Only a rebuild registers here, and only if the pool already holds parameters of this module.
    if (p && relink && p->isVisible() && ParameterPool::instance()->hasParametersOf(this))
        ParameterPool::instance()->registerParameter(p);
    if (p) {
        // Links saved by parameterListChanged under this module id are made again now that the
        // parameter exists. Both ends are looked up afresh by module UID and parameter id, since
        // the old parameter pointers are no longer valid for this. A link that fails is logged and
        // not tried again.
        auto pending = pendingLinks.find(moduleId);
        if (pending != pendingLinks.end()) {
            for (const SavedLink& link : pending->second) {
                Nodlet* source = findNodletByUID(link.sourceUID);
                Nodlet* target = findNodletByUID(link.targetUID);
                Parameter* from = source ? source->getParameter(link.sourceId) : nullptr;
                Parameter* to = target ? target->getParameter(link.targetId) : nullptr;
                if (!source || !target)
                    Log::error("failed attempt to relinked parameters on AU parameter list change, nodlet src or "
                               "tgt is 0");
                else if (!from || !to)
                    Log::error("failed attempt to relinked parameters on AU parameter list change, parameter src "
                               "or tgt is 0");
                else if (!ParameterPool::instance()->link(from, to, nullptr, true))
                    Log::error("failed attempt to relinked parameters on AU parameter list change, linkParameters "
                               "failed");
            }
            pendingLinks.erase(pending);
        }
    }
    // Counted up even when addParameter refused, so the next entry keeps the id that its place in
    // the list gives it.
    ++nextModuleParamId;
}

void NodletAU::onUnitEvent(void* refCon, void* object, const PAUEvent& event, float value)
{
    auto* self = static_cast<NodletAU*>(refCon);
    // addUnitParameter registers the module itself as the object, so an event for any other object
    // is not meant for this instance.
    if (!self || object != self)
        return;
    if (event.kind == PAUEvent::PropertyChange) {
        self->propertyChanged(event.address.id, event.address.scope, event.address.element);
        return;
    }
    if (event.kind != PAUEvent::ParameterValueChange)
        return;
    int32_t moduleId = 0;
    {
        // The lock covers the lookup alone. Setting the value, refreshing windows and firing the
        // update run without it, as such code may come back to functions that take this
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(self->tablesLock_);
        auto it = self->unitParamToModuleId.find(event.address.id);
        if (it == self->unitParamToModuleId.end()) {
            Log::error("%s NOT FOUND!!!! paramId: %u", self->getInstanceName().c_str(), event.address.id);
            return;
        }
        moduleId = it->second.moduleId;
    }
    Parameter* p = self->getParameter(moduleId);
    if (!p)
        return;
    // The value is stored in the parameter directly and not through PAUEvents::parameterSet, so
    // this handler itself sends nothing back to the unit.
    p->setValue(value);
    self->refreshWindow(moduleId);
    if (self->window_)
        self->window_->queueParameterChange(moduleId);
    if (self->learnCallback_)
        self->learnCallback_->parameterUpdated(p);
    self->fireParameterUpdate(p, false);
}

void NodletAU::propertyChanged(uint32_t property, uint32_t scope, uint32_t element)
{
    switch (property) {
    case kPropertyParameterList:
        parameterListChanged(scope, element);
        return;
    case kPropertyParameterInfo:
        parameterInfoChanged(scope, element);
        return;
    case kPropertyParameterValueStrings:
        valueStringsChanged(scope, element);
        return;
    case kPropertyLatency:
    case kPropertyTailTime: {
        // Whether a latency pin exists is read off the pins: 2 unit channels with 3 sample outputs
        // mean there is one.
        const bool latencyPin = unitOutputChannels < getNumOutputs(SignalSample);
        readLatency(false);
        Log::info(property == kPropertyLatency ? "%s global latency changed to: %g samples"
                                               : "%s tail changed to: %g samples",
                  moduleName().c_str(), double(property == kPropertyLatency ? latencySamples : tailSamples));
        // New pins are requested only when the pin and the latency disagree, for example when a
        // latency of 64 drops to 0 while the pin is still there. A change from 64 to 128 needs
        // none. The exchange keeps further changes from posting a second request while one is
        // pending.
        if (latencyPin != (latencySamples > 0) && !relinkPending.exchange(true, std::memory_order_acq_rel)) {
            InstanceEvent event(InstanceEvent::PinsChanged, uidRef());
            postEvent(event.kind, &event);
        }
        return;
    }
    case kPropertyPresentPreset:
    case kPropertyCurrentPreset:
        presetReported(property);
        return;
    default:
        return;
    }
}

void NodletAU::parameterListChanged(uint32_t scope, uint32_t element)
{
    Log::info("%s kAudioUnitProperty_ParameterList has changed for %u,%u", getInstanceName().c_str(), scope, element);
    if (element == 0xFFFFFFFFu) {
        Log::info("received -1, let's say it's 0?");
        element = 0;
    }
    // Processing may walk the parameters: the rebuild runs under the graph
    // lock, and the withdrawn parameters are deleted on the next GUI idle
    // tick, once no walk can hold them.
    MutexOLD* graph = getContext() ? getContext()->getGraphLock() : nullptr;
    // Locked by hand, so each path from here must reach the unlock at the end; an early return
    // would leave the graph locked. The graph lock is taken before tablesLock_, and that order has
    // to be kept.
    if (graph)
        graph->lock();
    // Entries are taken out of all three tables in one locked step and copied to gone. The slower
    // work on pool and parameters then runs without tablesLock_, which buildParameterList needs to
    // take again itself.
    std::vector<UnitParam> gone;
    std::vector<std::unique_ptr<Parameter>> removed;
    {
        std::lock_guard<std::mutex> guard(tablesLock_);
        for (auto it = unitParamToModuleId.begin(); it != unitParamToModuleId.end();) {
            if (it->second.scope == scope && it->second.element == element) {
                gone.push_back(it->second);
                paramsWithValueText.erase(it->second.moduleId);
                moduleIdToUnitParam.erase(it->second.moduleId);
                it = unitParamToModuleId.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const UnitParam& u : gone) {
        PAUEvent event;
        event.kind = PAUEvent::ParameterValueChange;
        event.address = {unit.get(), u.id, u.scope, u.element};
        eventListener->removeEventType(this, event);
        Parameter* p = getParameter(u.moduleId);
        if (!p)
            continue;
        std::vector<ParameterLink> links;
        // Links must be read before unlinkParameter below removes them. They are kept as UIDs and
        // ids because the parameter at this end is about to be replaced.
        ParameterPool::instance()->findLink(p, links);
        auto& saved = pendingLinks[u.moduleId];
        if (saved.empty())
            for (const ParameterLink& l : links) {
                if (!l.producer || !l.listener || !l.producer->getOwnerModule() || !l.listener->getOwnerModule())
                    continue;
                saved.push_back({l.producer->getOwnerModule()->getUID(), l.producer->getId(),
                                 l.listener->getOwnerModule()->getUID(), l.listener->getId()});
            }
        std::vector<Parameter*> followers;
        // Only followers that are exported parameters aimed at exactly this parameter are
        // remembered; other followers are left alone.
        getStateFollowers(u.moduleId, followers);
        auto& exported = pendingVirtualParameters[u.moduleId];
        for (Parameter* f : followers)
            if (auto* v = dynamic_cast<VirtualParameter*>(f); v && v->getTarget() == p)
                exported.push_back(v);
        ParameterPool::instance()->unlinkParameter(p);
        // Ownership passes to removed, which keeps the old parameter alive while exported
        // parameters still point to it.
        removed.emplace_back(removeParameter(u.moduleId));
    }
    // Starting again at 0 gives the new parameters the ids of the old ones, which is how saved
    // links and exported parameters find them. With parameters on other scopes the count goes on,
    // so that an id still in use is not handed out twice.
    if (!hasParametersOnOtherScopes)
        nextModuleParamId = 0;
    buildParameterList(scope, element, true);
    // Whatever is left belongs to ids that did not come back, and those links are dropped.
    pendingLinks.clear();
    // Exported parameters follow the parameter made again under their id;
    // those left without one keep their old target alive.
    for (auto& old : removed) {
        const int32_t id = old->getId();
        const auto exported = pendingVirtualParameters.find(id);
        Parameter* again = getParameter(id);
        // If ids 0 to 9 were withdrawn and 8 parameters came back, ids 0 to 7 are retargeted,
        // while 8 and 9 are kept as orphans if an exported parameter follows them. Past this test
        // again can be null only when no exported parameter is waiting, so retarget never receives
        // null.
        if (exported != pendingVirtualParameters.end() && !exported->second.empty() && !again) {
            orphanedParameters.push_back(std::move(old));
            continue;
        }
        if (exported != pendingVirtualParameters.end())
            for (VirtualParameter* v : exported->second)
                v->retarget(again);
        removedParameters.push_back(std::move(old));
    }
    pendingVirtualParameters.clear();
    if (graph)
        graph->unlock();
}

// Takes over a new name and range for one parameter. Here element carries the unit's parameter id,
// which is why it serves as the table key and as the element of the property read. Control, step
// and unit text stay as they were built.
void NodletAU::parameterInfoChanged(uint32_t scope, uint32_t element)
{
    Log::info("%s kAudioUnitProperty_ParameterInfo has changed for %u,%u", getInstanceName().c_str(), scope, element);
    int32_t moduleId = 0;
    {
        std::lock_guard<std::mutex> guard(tablesLock_);
        auto it = unitParamToModuleId.find(element);
        if (it == unitParamToModuleId.end())
            return;
        moduleId = it->second.moduleId;
    }
    PAUParameterInfo info;
    uint32_t size = sizeof info;
    if (unit->getProperty(kPropertyParameterInfo, scope, element, &info, &size) != kNoErr)
        return;
    Parameter* p = getParameter(moduleId);
    if (!p)
        return;
    std::string name;
    if (info.flags & kParameterFlagHasCFNameString) {
        if (!unitAsciiText(info.cfNameString, 1024, name))
            name = " ";
    } else {
        unitAsciiText(info.name, sizeof info.name + 1, name);
    }
    p->setName(name);
    p->setMin(info.minValue);
    p->setMax(info.maxValue);
}

void NodletAU::valueStringsChanged(uint32_t scope, uint32_t element)
{
    Log::info("%s kAudioUnitProperty_ParameterValueStrings has changed for %u,%u", getInstanceName().c_str(), scope,
              element);
    int32_t moduleId = 0;
    {
        std::lock_guard<std::mutex> guard(tablesLock_);
        auto it = unitParamToModuleId.find(element);
        if (it == unitParamToModuleId.end())
            return;
        moduleId = it->second.moduleId;
    }
    std::vector<std::string> strings;
    // The strings are read before the old choices are cleared, so a failed read leaves the
    // parameter as it was. As above, element is the unit's parameter id.
    if (unit->getStrings(kPropertyParameterValueStrings, scope, element, strings) != kNoErr)
        return;
    if (Parameter* p = getParameter(moduleId)) {
        p->clearChoices();
        p->addChoices(unitChoiceTexts(strings));
    }
}

void NodletAU::parameterChanged(int id, Parameter* p)
{
    // The flag is read before the base class runs, because the base may set it. If it was 0 it is
    // put back to 0, so this change alone does not mark the instance modified; a flag already set
    // stays set.
    const int32_t modifiedBefore = instance ? instance->getModifiedFlag() : 0;
    Nodlet::parameterChanged(id, p);
    if (instance && modifiedBefore == 0 && instance->getModifiedFlag() != 0)
        instance->setModifiedFlag(0);

    // An id of -1 names no single parameter: the notes-off option is read again and the speech
    // parameters are handled with it. Without the option parameter, notes off stays on.
    if (id == kOptionNotesOff || id == -1) {
        Parameter* option = getParameter(kOptionNotesOff);
        bool on = true;
        if (option)
            option->getValue(on);
        sendNotesOffOnModeChange = on;
        if (!on)
            Log::info("%s explicitely won't send all notes off", moduleName().c_str());
        if (id == -1 && speech_)
            speechParameterChanged(-1, nullptr);
        return;
    }
    if (id == ParamMode) {
        int mode = 0;
        // Only a mark is left here, when the mode becomes mute or bypass and the option allows it;
        // no MIDI is sent from this thread.
        if (p && p->getValue(mode) && (mode == ModeMute || mode == ModeBypass) && sendNotesOffOnModeChange)
            notesOffPending = true;
        return;
    }
    // These ids are negative and count downwards, from -10010 for the voice to -10018 for word
    // mode, so the voice is the upper bound. An id the speech code does not handle goes on to the
    // checks below.
    if (speech_ && id <= kParamVoice && id >= kParamWordMode && speechParameterChanged(id, p))
        return;
    if (id == ParamPresetNumber) {
        int index = 0;
        if (p)
            p->getValue(index);
        // Units are told of a new preset on the GUI thread only.
        if (!onGuiThread())
            queueCommand(kSetPresetCommand, std::to_string(index));
        else
            presetNumberChanged(index);
        return;
    }
    // Parameters built from the unit have ids from 0 up; a negative id that gets this far has no
    // counterpart in the unit.
    if (id < 0 || !p || !unit)
        return;
    // The window shows it on the next GUI tick (any thread may be here).
    valuesChangedForWindow_.store(true, std::memory_order_release);
    UnitParam address;
    {
        // A rebuild on the GUI thread holds the tables: a value sent meanwhile
        // goes to a parameter that is being replaced anyway.
        std::unique_lock<std::mutex> guard(tablesLock_, std::try_to_lock);
        if (!guard.owns_lock())
            return;
        auto it = moduleIdToUnitParam.find(id);
        if (it == moduleIdToUnitParam.end())
            return;
        // The address is copied so that the lock is gone before the unit is called.
        address = it->second;
    }
    double value = 0.0;
    p->getValue(value);
    // The listener and this module are the pair that addUnitParameter registered; passing them
    // names the sender of the change. The unit takes a float, so the module's double is narrowed.
    PAUEvents::parameterSet(eventListener.get(), this, {unit.get(), address.id, address.scope, address.element},
                            static_cast<float>(value), 0);
}

bool NodletAU::getParameterText(Parameter* p, std::string& out)
{
    if (!p || p->getId() < 0 || !unit)
        return false;
    UnitParam address;
    {
        std::unique_lock<std::mutex> guard(tablesLock_, std::try_to_lock);
        // Ownership is tested first, so the tables are never read without the lock. A busy lock
        // gives the same answer as a parameter without strings: the caller uses the module's own
        // text.
        if (!guard.owns_lock() || !paramsWithValueText.count(p->getId()))
            return false;
        auto it = moduleIdToUnitParam.find(p->getId());
        if (it == moduleIdToUnitParam.end())
            return false;
        address = it->second;
    }
    PAUTextQuery query;
    // Here the id goes into the query, while scope and element are the parameter's own, unlike the
    // info property, which takes the id as its element. The value held by p is not put into the
    // query.
    query.inID = address.id;
    uint32_t size = sizeof query;
    if (unit->getProperty(kPropertyParameterStringFromValue, address.scope, address.element, &query, &size) != kNoErr)
        return false;
    return unitAsciiText(query.text, 256, out);
}

void NodletAU::formatValue(Parameter* p, std::string& out)
{
    // A failed attempt leaves out untouched, so the base class formats into the string as the
    // caller passed it.
    if (!getParameterText(p, out))
        Nodlet::formatValue(p, out);
}

} // namespace tarvik
