// Exported parameters of a group: parameters of inner modules the group
// offers as its own, kept in step with the presets and with parent groups.
#include "model/groups/NodletGroup.h"

#include "model/parameters/Parameter.h"
#include "model/presets/Preset.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"

namespace tarvik {

namespace {

// Follows exports of exports down to the parameter that is not one.
Parameter* finalTarget(Parameter* p)
{
    // Climbs down one export at a time: an export of an export of parameter A gives A. An export
    // without a target ends the walk with null.
    while (auto* vp = dynamic_cast<VirtualParameter*>(p))
        p = vp->getTarget();
    return p;
}

} // namespace

// Without a pool nothing was ever registered or linked, so nothing to undo.
void NodletGroup::poolUnlinkParameter(Parameter* parameter)
{
    if (ParameterPool* pool = ParameterPool::existing())
        pool->unlinkParameter(parameter);
}

void NodletGroup::poolRegisterParameter(Parameter* parameter)
{
    if (ParameterPool* pool = ParameterPool::instance())
        pool->registerParameter(parameter);
}

void NodletGroup::poolUnregisterSource(ParameterSource* source)
{
    if (ParameterPool* pool = ParameterPool::existing())
        pool->unregisterSource(source);
}

// Compares direct targets only, so an export two levels up is not found from here; removal and
// replacement climb by repeating the search in each parent.
VirtualParameter* NodletGroup::findParentExportOf(const Parameter* target) const
{
    if (!getParentGroup() || !target)
        return nullptr;
    for (const auto& [id, p] : getParentGroup()->parameterMap())
        if (auto* vp = dynamic_cast<VirtualParameter*>(p); vp && vp->getTarget() == target)
            return vp;
    return nullptr;
}

void NodletGroup::eraseFromPresets(int id)
{
    for (const auto& preset : presetList())
        preset->getValues().erase(id);
}

void NodletGroup::addExportedParameter(VirtualParameter* vp)
{
    parametersChanged = true;
    if (!vp)
        return;
    removeParameter(vp->getId());  // replaced in the map, not deleted
    addParameter(vp);
    // The index operator makes the entry where a preset has none yet, so every preset ends up
    // holding a value for the new id.
    for (const auto& preset : presetList())
        vp->storePresetValue(preset->getValues()[vp->getId()], true);
}

void NodletGroup::removeExportedParameter(int id)
{
    parametersChanged = true;
    Parameter* p = removeParameter(id);
    if (!p)
        return;
    eraseFromPresets(id);
    poolUnlinkParameter(p);
    WindowHandle* parentWindow = nullptr;
    const bool shown = closeWindowNoting(parentWindow);
    // The parent's export forwards to p, so it has to go while p still exists. The call climbs in
    // turn through the parent's own parent, and p is deleted only after that.
    if (VirtualParameter* upper = findParentExportOf(p))
        getParentGroup()->removeExportedParameter(upper->getId());
    delete p;
    if (shown)
        reopenWindow(parentWindow);
}

// The old export comes from one of two places. If the export under id reaches the same final
// parameter as vp, its preset values are moved out and it is deleted at the end. Otherwise an
// export set aside earlier in replacedExports is used, with copies of its values. If neither
// applies, whatever stands under id serves as previous, without values.
void NodletGroup::replaceExportedParameter(int id, VirtualParameter* vp)
{
    parametersChanged = true;
    if (!vp)
        return;
    Parameter* previous = getParameter(id);
    bool valuesTaken = false;
    bool fromMap = false;
    std::map<int32_t, PresetValue> values;
    auto* previousExport = dynamic_cast<VirtualParameter*>(previous);
    if (previousExport && sameParameter(finalTarget(previousExport), finalTarget(vp))) {
        removeParameter(id);
        for (size_t i = 0; i < presetList().size(); ++i) {
            auto& stored = presetList()[i]->getValues();
            if (auto it = stored.find(id); it != stored.end()) {
                // Values are keyed by preset position, not by id, so vp may have another id. If
                // presets 0 and 2 hold values under id 5 and vp has id 7, both get them back under
                // 7, and nothing stays under 5.
                values[static_cast<int32_t>(i)] = std::move(it->second);
                stored.erase(it);
            }
        }
        valuesTaken = true;
        fromMap = true;
    } else if (auto it = replacedExports.find(id); it != replacedExports.end()) {
        previous = it->second.parameter;
        values = it->second.presetValues;
        valuesTaken = !values.empty();
    }
    if (!previous)
        return;

    if (valuesTaken)
        poolUnlinkParameter(previous);
    if (Parameter* occupant = getParameter(vp->getId()))
        poolUnlinkParameter(occupant);
    WindowHandle* parentWindow = nullptr;
    const bool shown = closeWindowNoting(parentWindow);
    poolRegisterParameter(vp);
    // Whatever still stands under vp's id is set aside with its values, not deleted, so that a
    // later replacement of that id can find it. When vp reuses the id of an export removed above,
    // there is nothing to set aside.
    if (Parameter* occupant = removeParameter(vp->getId())) {
        ReplacedExport& entry = replacedExports[vp->getId()];
        entry.parameter = occupant;
        entry.presetValues.clear();
        for (size_t i = 0; i < presetList().size(); ++i) {
            const auto& stored = presetList()[i]->getValues();
            if (auto it = stored.find(vp->getId()); it != stored.end())
                entry.presetValues[static_cast<int32_t>(i)] = it->second;
        }
    }
    addParameter(vp);
    // Values from replacedExports can be older than the preset list, so positions outside it are
    // skipped.
    for (const auto& [index, value] : values)
        if (index >= 0 && static_cast<size_t>(index) < presetList().size())
            presetList()[static_cast<size_t>(index)]->getValues()[vp->getId()] = value;

    if (getParentGroup()) {
        std::vector<Parameter*> upper;
        // Works on a copy of the parent's parameters, because the replacement below changes the
        // parent's map during the loop.
        getParentGroup()->getParameters(upper);
        for (Parameter* p : upper) {
            auto* old = dynamic_cast<VirtualParameter*>(p);
            if (!old || old->getTarget() != previous)
                continue;
            if (ParameterSource* owner = previous->getOwner())
                owner->removeLink(previous->getId(), old);
            // The renewed export keeps the id, name and GUI kind of the old one, so the parent's
            // presets still match it.
            auto* renewed = new VirtualParameter(getParentGroup(), old->getId(), vp, old->getName(),
                                                 old->getGUIKind());
            getParentGroup()->replaceExportedParameter(old->getId(), renewed);
        }
    }

    // Deleted only now, since the parent's replacement walks from its old export through previous
    // to find the final target. One taken from replacedExports is left alone, as its entry there
    // still points to it.
    if (valuesTaken && fromMap)
        delete previous;
    if (shown)
        reopenWindow(parentWindow);
}

// Goes one step down only. If the target is itself an export, its owner is a group whose
// formatValue takes the next step, until a module that owns the real parameter formats it.
void NodletGroup::formatValue(Parameter* parameter, std::string& out)
{
    if (auto* vp = dynamic_cast<VirtualParameter*>(parameter))
        if (Parameter* target = vp->getTarget())
            if (ParameterSource* owner = target->getOwner()) {
                owner->formatValue(target, out);
                return;
            }
    ParameterSource::formatValue(parameter, out);
}

} // namespace tarvik
