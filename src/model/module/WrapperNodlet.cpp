/*
 * Presents a wrapped module as if it were this one, by passing calls on to whatever wrapped()
 * returns at that moment. A small set of parameters stays with the wrapper, so parameter calls are
 * first routed by id, and the parameter lists are merged from both modules. Presets, properties,
 * geometry and the window belong to the wrapped module. Without one, changes to these are dropped,
 * while queries return the base class's answer or a neutral value. Renames and the processing mode
 * go to both modules, which keeps them in step.
 */
#include "model/module/WrapperNodlet.h"

#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/VirtualParameter.h"

#include <algorithm>

namespace tarvik {

// Appends the wrapped module only when it is a group; out is not cleared, so earlier entries stay.
void WrapperNodlet::getRunGroups(std::vector<Nodlet*>& out) const
{
    if (Nodlet* w = wrapped(); w && dynamic_cast<NodletGroup*>(w))
        out.push_back(w);
}

// The ids whose lookups and values stay with the wrapper. getParameter, the setters and the full
// list in mergeLists share this set, so an id added here also disappears from the wrapped module's
// share of that list.
bool WrapperNodlet::isKept(int id)
{
    return id == ParamMode || id == ParamRandomize || id == ParamMutate || id == ParamUseFades ||
           id == ParamOpenUI;
}

// ParamUseFades is split: its value is set on the wrapper, but its state and its text come from
// the wrapped module, and the visible and remote lists may show the wrapped module's entry.
bool WrapperNodlet::isKeptNoFades(int id)
{
    return isKept(id) && id != ParamUseFades;
}

// The order of the tests matters: a null p must be caught before getId. A false result also
// promises that wrapped() is not null, which the setters below rely on when they call through it.
bool WrapperNodlet::keepsValueOf(const Parameter* p) const
{
    return !p || !wrapped() || isKept(p->getId());
}

// Parameters

Parameter* WrapperNodlet::getParameter(int id) const
{
    Nodlet* target = wrapped();
    if (isKept(id) || !target)
        return Nodlet::getParameter(id);
    return target->getParameter(id);
}

// Routed exactly like getParameter, so that reading and setting by id reach the same module.
bool WrapperNodlet::setParameterValue(int id, const std::string& text)
{
    Nodlet* target = wrapped();
    if (isKept(id) || !target)
        return Nodlet::setParameterValue(id, text);
    return target->setParameterValue(id, text);
}

// A kept parameter is set here and the wrapper's window told; any other by
// the wrapped module.
#define TARVIK_FORWARD_SETTER(call, ...)                                   \
    if (keepsValueOf(p))                                                   \
        return Nodlet::call(p, __VA_ARGS__);                               \
    return wrapped()->call(p, __VA_ARGS__);

// The macro is the whole body of these setters: it expects a parameter named p and returns on both
// paths. A null p goes to the base class.
bool WrapperNodlet::setParameterFloat(Parameter* p, float value)
{
    TARVIK_FORWARD_SETTER(setParameterFloat, value)
}

bool WrapperNodlet::setParameterInt(Parameter* p, int value)
{
    TARVIK_FORWARD_SETTER(setParameterInt, value)
}

bool WrapperNodlet::setParameterString(Parameter* p, const std::string& value)
{
    TARVIK_FORWARD_SETTER(setParameterString, value)
}

bool WrapperNodlet::setParameterBool(Parameter* p, bool value)
{
    TARVIK_FORWARD_SETTER(setParameterBool, value)
}

// The destination p alone picks the module; where source belongs plays no part.
bool WrapperNodlet::copyParameterFrom(Parameter* p, Parameter* source)
{
    TARVIK_FORWARD_SETTER(copyParameterFrom, source)
}

bool WrapperNodlet::setParameterDouble(Parameter* p, double value)
{
    TARVIK_FORWARD_SETTER(setParameterDouble, value)
}

bool WrapperNodlet::setParameterDoubleAlt1(Parameter* p, double value, int steps)
{
    TARVIK_FORWARD_SETTER(setParameterDoubleAlt1, value, steps)
}

bool WrapperNodlet::setParameterDoubleAlt2(Parameter* p, double value, int steps)
{
    TARVIK_FORWARD_SETTER(setParameterDoubleAlt2, value, steps)
}

#undef TARVIK_FORWARD_SETTER

// Unlike the value setters, this ignores a null p instead of handing it to the base class.
void WrapperNodlet::setParameterState(Parameter* p, bool state)
{
    if (!p)
        return;
    Nodlet* target = wrapped();
    if (isKeptNoFades(p->getId()) || !target)
        Nodlet::setParameterState(p, state);
    else
        target->setParameterState(p, state);
}

// Here firesOwnUpdate picks the module, not isKept, and just one of the two is asked to fire.
void WrapperNodlet::fireParameterUpdate(Parameter* p, bool tellOwner)
{
    if (!p)
        return;
    Nodlet* target = wrapped();
    if (firesOwnUpdate(p->getId()) || !target)
        Nodlet::fireParameterUpdate(p, tellOwner);
    else
        target->fireParameterUpdate(p, tellOwner);
}

void WrapperNodlet::formatValue(Parameter* p, std::string& out)
{
    if (!p)
        return;
    Nodlet* target = wrapped();
    if (isKeptNoFades(p->getId()) || !target) {
        Nodlet::formatValue(p, out);
        return;
    }
    // An exported parameter is formatted by the owner of the parameter it points to, since that
    // module knows how its value reads. One step is followed here; without a target or an owner
    // the wrapped module formats p itself.
    if (auto* exported = dynamic_cast<VirtualParameter*>(p))
        if (Parameter* inner = exported->getTarget(); inner && inner->getOwner()) {
            inner->getOwner()->formatValue(inner, out);
            return;
        }
    target->formatValue(p, out);
}

void WrapperNodlet::refreshParameterRange(Parameter* p)
{
    if (Nodlet* target = wrapped())
        target->refreshParameterRange(p);
    else
        Nodlet::refreshParameterRange(p);
}

// Without a wrapped module nothing happens; the base class is not called, so the wrapper's own
// parameters are not randomized from here.
void WrapperNodlet::randomize()
{
    if (Nodlet* target = wrapped())
        target->randomize();
}

void WrapperNodlet::mutate()
{
    if (Nodlet* target = wrapped())
        target->mutate();
}

// Appends the wrapped module's entries first, then the wrapper's own. For example, wrapped ids 5
// and 9 with own ids 9 and 12, none of them hidden, give 5, 9, 12, where 9 is the wrapper's
// parameter.
void WrapperNodlet::mergeLists(ListKind kind, std::vector<Parameter*>& out) const
{
    std::vector<Parameter*> fromWrapped;
    std::vector<Parameter*> own;
    Nodlet* target = wrapped();
    switch (kind) {
    case ListKind::Visible:
        if (target)
            target->getVisibleParameters(fromWrapped);
        // The qualified calls in this switch bypass virtual dispatch; a plain call would land in
        // the override and come back here without end.
        Nodlet::getVisibleParameters(own);
        break;
    case ListKind::Remote:
        if (target)
            target->getRemoteParameters(fromWrapped);
        Nodlet::getRemoteParameters(own);
        break;
    case ListKind::All:
        if (target)
            target->getParameters(fromWrapped);
        ParameterSource::getParameters(own);
        break;
    }
    // Must run before the loop: left in own, the wrapper's preset number would shadow the wrapped
    // module's, which is the one that matches the forwarded presets.
    std::erase_if(own, [](Parameter* p) { return p->getId() == ParamPresetNumber; });
    for (Parameter* p : fromWrapped) {
        const int id = p->getId();
        // ParamUseFades from the wrapped module is hidden in the full list but not in the other
        // two, where it appears unless the wrapper lists that id itself.
        const bool hidden = id == NodletGroup::ParamSetAsCurrent ||
                            (kind == ListKind::All ? isKept(id) : isKeptNoFades(id));
        // One entry per id: the wrapper's own wins.
        const bool shadowed =
            std::any_of(own.begin(), own.end(), [id](const Parameter* m) { return m->getId() == id; });
        if (!hidden && !shadowed)
            out.push_back(p);
    }
    out.insert(out.end(), own.begin(), own.end());
}

void WrapperNodlet::getVisibleParameters(std::vector<Parameter*>& out) const
{
    mergeLists(ListKind::Visible, out);
}

void WrapperNodlet::getRemoteParameters(std::vector<Parameter*>& out) const
{
    mergeLists(ListKind::Remote, out);
}

void WrapperNodlet::getParameters(std::vector<Parameter*>& out) const
{
    mergeLists(ListKind::All, out);
}

// Links of both modules are gathered, the wrapped module's first, with no check for duplicates.
void WrapperNodlet::getAllLinks(std::vector<LinkPair>& out) const
{
    if (Nodlet* target = wrapped())
        target->getAllLinks(out);
    Nodlet::getAllLinks(out);
}

// Presets

void WrapperNodlet::storeCurrentPreset()
{
    if (Nodlet* target = wrapped())
        target->storeCurrentPreset();
}

void WrapperNodlet::recallPreset(int32_t index)
{
    if (Nodlet* target = wrapped())
        target->recallPreset(index);
}

void WrapperNodlet::preparePresetsForSave()
{
    if (Nodlet* target = wrapped())
        target->preparePresetsForSave();
}

void WrapperNodlet::presetsLoaded()
{
    if (Nodlet* target = wrapped())
        target->presetsLoaded();
}

void WrapperNodlet::getPresetNames(std::vector<std::string>& out) const
{
    if (Nodlet* target = wrapped())
        target->getPresetNames(out);
}

// A result of 0 without a wrapped module means that nothing was added.
int32_t WrapperNodlet::addPreset(bool readOnly, bool captureState)
{
    Nodlet* target = wrapped();
    return target ? target->addPreset(readOnly, captureState) : 0;
}

void WrapperNodlet::resetPresetToDefaults(uint32_t index)
{
    if (Nodlet* target = wrapped())
        target->resetPresetToDefaults(index);
}

void WrapperNodlet::copyPreset(uint32_t source, uint32_t targetIndex)
{
    if (Nodlet* target = wrapped())
        target->copyPreset(source, targetIndex);
}

uint32_t WrapperNodlet::deletePreset(uint32_t index)
{
    Nodlet* target = wrapped();
    return target ? target->deletePreset(index) : 0;
}

void WrapperNodlet::renamePreset(uint32_t index, const std::string& name)
{
    if (Nodlet* target = wrapped())
        target->renamePreset(index, name);
}

void WrapperNodlet::reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly)
{
    if (Nodlet* target = wrapped())
        target->reorderPresets(order, readOnly);
}

// The reference leads into whichever module answered, so fetch it again after the wrapped module
// changes.
const std::vector<std::unique_ptr<Preset>>& WrapperNodlet::getPresets() const
{
    Nodlet* target = wrapped();
    return target ? target->getPresets() : Nodlet::getPresets();
}

// Gives -1 without a wrapped module, even though getPresets then falls back to the wrapper's own
// list.
int32_t WrapperNodlet::getCurrentPresetIndex() const
{
    Nodlet* target = wrapped();
    return target ? target->getCurrentPresetIndex() : -1;
}

void WrapperNodlet::setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text,
                                   bool locked, double userMin, double userMax, double mutationFactor)
{
    if (Nodlet* target = wrapped())
        target->setPresetValue(index, id, parameter, text, locked, userMin, userMax, mutationFactor);
}

void WrapperNodlet::applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin, double userMax,
                                                         double mutationFactor)
{
    if (Nodlet* target = wrapped())
        target->applyParameterPropertiesToAllPresets(id, locked, userMin, userMax, mutationFactor);
}

void WrapperNodlet::setPresetProperty(uint32_t index, const std::string& key, const std::string& value)
{
    if (Nodlet* target = wrapped())
        target->setPresetProperty(index, key, value);
}

void WrapperNodlet::clearPresets()
{
    if (Nodlet* target = wrapped())
        target->clearPresets();
}

// Properties, geometry and window

void WrapperNodlet::setProperty(const std::string& key, const std::string& value)
{
    if (Nodlet* target = wrapped())
        target->setProperty(key, value);
}

// Empty without a wrapped module, in line with hasProperty, which is then false.
std::string WrapperNodlet::getProperty(const std::string& key)
{
    Nodlet* target = wrapped();
    return target ? target->getProperty(key) : std::string();
}

bool WrapperNodlet::hasProperty(const std::string& key)
{
    Nodlet* target = wrapped();
    return target && target->hasProperty(key);
}

std::vector<std::string> WrapperNodlet::getPropertyKeys()
{
    Nodlet* target = wrapped();
    return target ? target->getPropertyKeys() : std::vector<std::string>();
}

// Reads fall back to the wrapper's own rectangle, whereas the setters below do nothing without a
// wrapped module.
NodletRect WrapperNodlet::getGeometry(size_t index)
{
    Nodlet* target = wrapped();
    return target ? target->getGeometry(index) : Nodlet::getGeometry(index);
}

void WrapperNodlet::setGeometry(const NodletRect& rect, size_t index)
{
    if (Nodlet* target = wrapped())
        target->setGeometry(rect, index);
}

void WrapperNodlet::addGeometry(const NodletRect& rect)
{
    if (Nodlet* target = wrapped())
        target->addGeometry(rect);
}

const std::vector<NodletRect>& WrapperNodlet::getGeometries()
{
    Nodlet* target = wrapped();
    return target ? target->getGeometries() : Nodlet::getGeometries();
}

void WrapperNodlet::setGeometries(const std::vector<NodletRect>& rects)
{
    if (Nodlet* target = wrapped())
        target->setGeometries(rects);
}

int32_t WrapperNodlet::getGUIType()
{
    Nodlet* target = wrapped();
    return target ? target->getGUIType() : Nodlet::getGUIType();
}

void WrapperNodlet::setGUIGeometry(const NodletRect& rect)
{
    if (Nodlet* target = wrapped())
        target->setGUIGeometry(rect);
}

NodletRect WrapperNodlet::getGUIGeometry()
{
    Nodlet* target = wrapped();
    return target ? target->getGUIGeometry() : Nodlet::getGUIGeometry();
}

// The window is the wrapped module's own, so showing, hiding and closing it are passed there as
// well.
NodletGUI* WrapperNodlet::getGUI()
{
    Nodlet* target = wrapped();
    return target ? target->getGUI() : Nodlet::getGUI();
}

void WrapperNodlet::showGUI(WindowHandle* parent)
{
    if (Nodlet* target = wrapped())
        target->showGUI(parent);
}

void WrapperNodlet::hideGUI()
{
    if (Nodlet* target = wrapped())
        target->hideGUI();
}

void WrapperNodlet::closeGUI()
{
    if (Nodlet* target = wrapped())
        target->closeGUI();
}

bool WrapperNodlet::hasFlags(int32_t mask)
{
    // One withheld bit is enough to refuse the whole mask: if neverOffered() gives 4, a mask of 6
    // returns false whatever the wrapped module has, while a mask of 2 is passed on.
    if (mask & neverOffered())
        return false;
    Nodlet* target = wrapped();
    return target ? target->hasFlags(mask) : Nodlet::hasFlags(mask);
}

// Identity

const std::string& WrapperNodlet::getName() const
{
    Nodlet* target = wrapped();
    return target ? target->getName() : Nodlet::getName();
}

// Goes through requestRename so that both modules receive the name.
void WrapperNodlet::setName(const std::string& name)
{
    requestRename(name);
}

// getName answers with the wrapped module's name when there is one, so a request that stopped at
// the wrapper would not show.
void WrapperNodlet::requestRename(const std::string& name)
{
    Nodlet::requestRename(name);
    if (Nodlet* target = wrapped())
        target->requestRename(name);
}

// The wrapper takes the name too, so getName still has it to fall back on when nothing is wrapped.
void WrapperNodlet::rename(const std::string& name)
{
    Nodlet::rename(name);
    if (Nodlet* target = wrapped())
        target->rename(name);
}

void WrapperNodlet::setProcessingMode(int32_t mode, bool notify)
{
    Nodlet::setProcessingMode(mode, notify);
    // The caller's notify is used for the wrapper alone; passing it on as well could announce one
    // change twice.
    if (Nodlet* target = wrapped())
        target->setProcessingMode(mode, false);
}

} // namespace tarvik
