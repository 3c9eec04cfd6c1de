// What the polyphony adapter hands to its first voice: identity, window,
// geometry, properties, presets and parameters. The built-in parameters
// "Mode", "Randomize", "Mutate", "Use fades" and "Open UI" stay the
// adapter's own.
#include "modules/adapters/PolyphonicNodlet.h"

#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/VirtualParameter.h"

#include <algorithm>

namespace tarvik {

bool PolyphonicNodlet::isKept(int id)
{
    return id == ParamMode || id == ParamRandomize || id == ParamMutate || id == ParamUseFades ||
           id == ParamOpenUI;
}

bool PolyphonicNodlet::isKeptNoFades(int id)
{
    return isKept(id) && id != ParamUseFades;
}

bool PolyphonicNodlet::isListedOwn(int id)
{
    return id == NodletGroup::ParamSetAsCurrent || isKept(id);
}

bool PolyphonicNodlet::isListedOwnNoFades(int id)
{
    return isListedOwn(id) && id != ParamUseFades;
}

// The module that answers for a parameter id: the adapter for the kept
// built-ins, else the first voice (the adapter when it has none).
Nodlet* PolyphonicNodlet::ownerFor(int id) const
{
    NodletGroup* voice = first();
    if (isKept(id) || !voice)
        return const_cast<PolyphonicNodlet*>(this);
    return voice;
}

// ---------------------------------------------------------------------------
// Identity and window

void PolyphonicNodlet::requestRename(const std::string& name)
{
    Nodlet::requestRename(name);
    if (NodletGroup* voice = first())
        voice->requestRename(name);
}

void PolyphonicNodlet::rename(const std::string& name)
{
    NamedObject::setName(name);
    if (gui)
        gui->setTitle(name);
    if (NodletGroup* voice = first())
        voice->rename(name);
}

const std::string& PolyphonicNodlet::getName() const
{
    NodletGroup* voice = first();
    return voice ? voice->getName() : Nodlet::getName();
}

void PolyphonicNodlet::setName(const std::string& name)
{
    requestRename(name);
}

void PolyphonicNodlet::setUID(const std::string& newUID)
{
    Nodlet::setUID(newUID);
    if (NodletGroup* voice = first()) {
        voice->polyphonyOwnerUID = uidRef();
        voice->wrapperOwnerUID = uidRef();
    }
}

NodletRect PolyphonicNodlet::getGeometry(size_t index)
{
    NodletGroup* voice = first();
    return voice ? voice->getGeometry(index) : Nodlet::getGeometry(index);
}

void PolyphonicNodlet::setGeometry(const NodletRect& rect, size_t index)
{
    if (NodletGroup* voice = first())
        voice->setGeometry(rect, index);
}

void PolyphonicNodlet::addGeometry(const NodletRect& rect)
{
    if (NodletGroup* voice = first())
        voice->addGeometry(rect);
}

const std::vector<NodletRect>& PolyphonicNodlet::getGeometries()
{
    NodletGroup* voice = first();
    return voice ? voice->getGeometries() : Nodlet::getGeometries();
}

void PolyphonicNodlet::setGeometries(const std::vector<NodletRect>& rects)
{
    if (NodletGroup* voice = first())
        voice->setGeometries(rects);
}

int32_t PolyphonicNodlet::getGUIType()
{
    NodletGroup* voice = first();
    return voice ? voice->getGUIType() : guiType;
}

void PolyphonicNodlet::setGUIGeometry(const NodletRect& rect)
{
    if (NodletGroup* voice = first())
        voice->setGUIGeometry(rect);
}

NodletRect PolyphonicNodlet::getGUIGeometry()
{
    NodletGroup* voice = first();
    return voice ? voice->getGUIGeometry() : guiRect;
}

NodletGUI* PolyphonicNodlet::getGUI()
{
    NodletGroup* voice = first();
    return voice ? voice->getGUI() : nullptr;
}

void PolyphonicNodlet::showGUI(WindowHandle* parent)
{
    if (NodletGroup* voice = first())
        voice->showGUI(parent);
}

void PolyphonicNodlet::hideGUI()
{
    if (NodletGroup* voice = first())
        voice->hideGUI();
}

void PolyphonicNodlet::closeGUI()
{
    if (NodletGroup* voice = first())
        voice->closeGUI();
}

// The adapter has no step-by-step path, whatever its voices could do.
bool PolyphonicNodlet::hasFlags(int32_t mask)
{
    if (mask & FlagStepByStep)
        return false;
    NodletGroup* voice = first();
    return voice ? voice->hasFlags(mask) : Nodlet::hasFlags(mask);
}

// ---------------------------------------------------------------------------
// Properties and presets

void PolyphonicNodlet::setProperty(const std::string& key, const std::string& value)
{
    if (NodletGroup* voice = first())
        voice->setProperty(key, value);
}

std::string PolyphonicNodlet::getProperty(const std::string& key)
{
    NodletGroup* voice = first();
    return voice ? voice->getProperty(key) : std::string();
}

bool PolyphonicNodlet::hasProperty(const std::string& key)
{
    NodletGroup* voice = first();
    return voice && voice->hasProperty(key);
}

std::vector<std::string> PolyphonicNodlet::getPropertyKeys()
{
    NodletGroup* voice = first();
    return voice ? voice->getPropertyKeys() : std::vector<std::string>();
}

void PolyphonicNodlet::preparePresetsForSave()
{
    if (NodletGroup* voice = first())
        voice->preparePresetsForSave();
}

void PolyphonicNodlet::presetsLoaded()
{
    if (NodletGroup* voice = first())
        voice->presetsLoaded();
}

int32_t PolyphonicNodlet::addPreset(bool readOnly, bool captureState)
{
    NodletGroup* voice = first();
    return voice ? voice->addPreset(readOnly, captureState) : 0;
}

void PolyphonicNodlet::resetPresetToDefaults(uint32_t index)
{
    if (NodletGroup* voice = first())
        voice->resetPresetToDefaults(index);
}

void PolyphonicNodlet::copyPreset(uint32_t source, uint32_t target)
{
    if (NodletGroup* voice = first())
        voice->copyPreset(source, target);
}

uint32_t PolyphonicNodlet::deletePreset(uint32_t index)
{
    NodletGroup* voice = first();
    return voice ? voice->deletePreset(index) : 0;
}

void PolyphonicNodlet::renamePreset(uint32_t index, const std::string& name)
{
    if (NodletGroup* voice = first())
        voice->renamePreset(index, name);
}

void PolyphonicNodlet::reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly)
{
    if (NodletGroup* voice = first())
        voice->reorderPresets(order, readOnly);
}

void PolyphonicNodlet::setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text,
                                      bool locked, double userMin, double userMax, double mutationFactor)
{
    if (NodletGroup* voice = first())
        voice->setPresetValue(index, id, parameter, text, locked, userMin, userMax, mutationFactor);
}

void PolyphonicNodlet::applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin,
                                                            double userMax, double mutationFactor)
{
    if (NodletGroup* voice = first())
        voice->applyParameterPropertiesToAllPresets(id, locked, userMin, userMax, mutationFactor);
}

void PolyphonicNodlet::setPresetProperty(uint32_t index, const std::string& key, const std::string& value)
{
    if (NodletGroup* voice = first())
        voice->setPresetProperty(index, key, value);
}

void PolyphonicNodlet::clearPresets()
{
    if (NodletGroup* voice = first())
        voice->clearPresets();
}

void PolyphonicNodlet::randomize()
{
    if (NodletGroup* voice = first())
        voice->randomize();
}

void PolyphonicNodlet::mutate()
{
    if (NodletGroup* voice = first())
        voice->mutate();
}

// ---------------------------------------------------------------------------
// Parameters

bool PolyphonicNodlet::setParameterValue(int id, const std::string& text)
{
    if (!isKept(id))
        return ownerFor(id)->setParameterValue(id, text);
    return Nodlet::setParameterValue(id, text);
}

// Every setter: a kept built-in is set here (and the window told), any other
// parameter by the first voice.
#define TARVIK_FORWARD_SETTER(call, ...)                                   \
    if (!p)                                                                \
        return false;                                                      \
    if (!isKept(p->getId()))                                               \
        return ownerFor(p->getId())->call(p, __VA_ARGS__);                 \
    return Nodlet::call(p, __VA_ARGS__);

bool PolyphonicNodlet::setParameterFloat(Parameter* p, float value)
{
    TARVIK_FORWARD_SETTER(setParameterFloat, value)
}

bool PolyphonicNodlet::setParameterInt(Parameter* p, int value)
{
    TARVIK_FORWARD_SETTER(setParameterInt, value)
}

bool PolyphonicNodlet::setParameterString(Parameter* p, const std::string& value)
{
    TARVIK_FORWARD_SETTER(setParameterString, value)
}

bool PolyphonicNodlet::setParameterBool(Parameter* p, bool value)
{
    TARVIK_FORWARD_SETTER(setParameterBool, value)
}

bool PolyphonicNodlet::copyParameterFrom(Parameter* p, Parameter* source)
{
    TARVIK_FORWARD_SETTER(copyParameterFrom, source)
}

bool PolyphonicNodlet::setParameterDouble(Parameter* p, double value)
{
    TARVIK_FORWARD_SETTER(setParameterDouble, value)
}

bool PolyphonicNodlet::setParameterDoubleAlt1(Parameter* p, double value, int steps)
{
    TARVIK_FORWARD_SETTER(setParameterDoubleAlt1, value, steps)
}

bool PolyphonicNodlet::setParameterDoubleAlt2(Parameter* p, double value, int steps)
{
    TARVIK_FORWARD_SETTER(setParameterDoubleAlt2, value, steps)
}

#undef TARVIK_FORWARD_SETTER

void PolyphonicNodlet::setParameterState(Parameter* p, bool state)
{
    if (!p)
        return;
    if (isKeptNoFades(p->getId()) || !first()) {
        ParameterSource::setParameterState(p, state);
        refreshWindow(p->getId());
        return;
    }
    first()->setParameterState(p, state);
}

void PolyphonicNodlet::refreshParameterRange(Parameter* p)
{
    if (NodletGroup* voice = first())
        voice->refreshParameterRange(p);
}

Parameter* PolyphonicNodlet::getParameter(int id) const
{
    if (isKept(id) || !first())
        return Nodlet::getParameter(id);
    return first()->getParameter(id);
}

void PolyphonicNodlet::formatValue(Parameter* parameter, std::string& out)
{
    if (!parameter)
        return;
    if (isKeptNoFades(parameter->getId()) || !first()) {
        Nodlet::formatValue(parameter, out);
        return;
    }
    if (auto* exported = dynamic_cast<VirtualParameter*>(parameter))
        if (Parameter* target = exported->getTarget(); target && target->getOwner()) {
            target->getOwner()->formatValue(target, out);
            return;
        }
    first()->formatValue(parameter, out);
}

void PolyphonicNodlet::addLink(int id, Parameter* listener)
{
    if (isKeptNoFades(id) || !first())
        Nodlet::addLink(id, listener);
    else
        first()->addLink(id, listener);
}

void PolyphonicNodlet::removeLink(int id, Parameter* listener)
{
    if (isKeptNoFades(id) || !first())
        Nodlet::removeLink(id, listener);
    else
        first()->removeLink(id, listener);
}

void PolyphonicNodlet::fireParameterUpdate(Parameter* parameter, bool tellOwner)
{
    if (!parameter)
        return;
    if (isListedOwn(parameter->getId()) || !first())
        Nodlet::fireParameterUpdate(parameter, tellOwner);
    else
        first()->fireParameterUpdate(parameter, tellOwner);
}

namespace {

// The first voice's list less the ids the adapter answers for, then the
// adapter's own (its "Preset Number" excepted: presets are the voice's).
template <class OwnList, class Excluded>
void mergeLists(const std::vector<Parameter*>& fromVoice, OwnList own, Excluded excluded,
                std::vector<Parameter*>& out)
{
    std::vector<Parameter*> mine;
    own(mine);
    for (Parameter* p : fromVoice) {
        const int id = p->getId();
        const bool shadowed = std::any_of(mine.begin(), mine.end(), [id](Parameter* m) {
            return m->getId() == id && m->getId() != Nodlet::ParamPresetNumber;
        });
        if (!excluded(id) && !shadowed)
            out.push_back(p);
    }
    for (Parameter* p : mine)
        if (p->getId() != Nodlet::ParamPresetNumber)
            out.push_back(p);
}

} // namespace

void PolyphonicNodlet::getVisibleParameters(std::vector<Parameter*>& out) const
{
    std::vector<Parameter*> fromVoice;
    if (NodletGroup* voice = first())
        voice->getVisibleParameters(fromVoice);
    mergeLists(
        fromVoice, [this](std::vector<Parameter*>& mine) { Nodlet::getVisibleParameters(mine); },
        isListedOwnNoFades, out);
}

void PolyphonicNodlet::getRemoteParameters(std::vector<Parameter*>& out) const
{
    std::vector<Parameter*> fromVoice;
    if (NodletGroup* voice = first())
        voice->getRemoteParameters(fromVoice);
    mergeLists(
        fromVoice, [this](std::vector<Parameter*>& mine) { Nodlet::getRemoteParameters(mine); },
        isListedOwnNoFades, out);
}

void PolyphonicNodlet::getParameters(std::vector<Parameter*>& out) const
{
    std::vector<Parameter*> fromVoice;
    if (NodletGroup* voice = first())
        voice->getParameters(fromVoice);
    mergeLists(
        fromVoice, [this](std::vector<Parameter*>& mine) { ParameterSource::getParameters(mine); },
        isListedOwn, out);
}

void PolyphonicNodlet::getAllLinks(std::vector<LinkPair>& out) const
{
    std::vector<LinkPair> all;
    NodletGroup* voice = first();
    if (voice) {
        std::vector<LinkPair> fromVoice;
        voice->getAllLinks(fromVoice);
        for (const LinkPair& pair : fromVoice) {
            auto builtinOfVoice = [voice](Parameter* p) {
                if (!p || p->getOwner() != voice)
                    return false;
                const int id = p->getId();
                return id == ParamMode || id == ParamRandomize || id == ParamMutate || id == ParamOpenUI;
            };
            if (!builtinOfVoice(pair.first) && !builtinOfVoice(pair.second))
                all.push_back(pair);
        }
    }
    std::vector<LinkPair> own;
    ParameterSource::getAllLinks(own);
    all.insert(all.end(), own.begin(), own.end());
    // The entries that make the clones follow the first voice stay hidden.
    for (const LinkPair& pair : all) {
        const std::string listener = pair.second && pair.second->getOwner() ? pair.second->getOwner()->getUID() : "";
        const bool toVoice = std::any_of(voices_.begin(), voices_.end(),
                                         [&](NodletGroup* v) { return v->uidRef() == listener; });
        if (!toVoice)
            out.push_back(pair);
    }
}

} // namespace tarvik
