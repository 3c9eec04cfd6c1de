/*
 * Keeps a module's presets in step with its live parameters and property map, and the choices of
 * the ParamPresetNumber parameter in step with the preset list, index for index. Selecting goes
 * through that parameter when the module has one. Outside a reorder, recallPreset first stores the
 * live state into the preset being left, then applies the new one. All of this hangs on
 * presets.current, with -1 for none, so code that moves or removes list entries must settle it
 * before the next store.
 */
#include "model/module/Nodlet.h"

#include "model/context/InstanceEvent.h"

#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

void Nodlet::storeStateInto(Preset& preset) const
{
    for (const auto& [id, p] : parameterMap())
        if (Preset::keepsId(id))
            preset.storeValue(*p);
}

// With a number parameter this recalls nothing itself: it sets the parameter and fires its update,
// and a recall has to come from the reaction to that.
void Nodlet::selectPreset(int32_t index)
{
    Parameter* number = getParameter(ParamPresetNumber);
    if (!number) {
        recallPreset(index);
        return;
    }
    setParameterInt(number, index);
    fireParameterUpdate(number, true);
}

// Properties are merged, so a key the preset has and the module lacks stays in the preset.
void Nodlet::storeCurrentPreset()
{
    Preset* current = internal_->presets.currentPreset();
    if (!current || current->isReadOnly())
        return;
    storeStateInto(*current);
    for (const auto& [key, value] : internal_->properties)
        current->getProperties()[key] = value;
}

// Outside a reorder, recalling the preset that is already current brings back no older state
// unless it is read-only: the live values are stored into it first, then read back.
void Nodlet::recallPreset(int32_t index)
{
    if (!internal_->presets.has(index))
        return;
    // During a reorder the list is already permuted while current still holds the old position, so
    // a store here could overwrite the wrong preset.
    if (!internal_->presets.applyingOrder)
        storeCurrentPreset();
    // Copies: a module's reaction to a value may touch its presets.
    const Preset::Values values = internal_->presets[static_cast<size_t>(index)]->getValues();
    const Preset::Properties stored = internal_->presets[static_cast<size_t>(index)]->getProperties();
    for (const auto& [id, value] : values) {
        if (!Preset::keepsId(id))
            continue;
        Parameter* p = getParameter(id);
        if (!p)
            continue;
        p->applyPresetValue(value, false);
        switch (p->getType()) {
        case Parameter::RealType:
            setParameterDouble(p, value.realValue);
            break;
        case Parameter::StringType:
            setParameterString(p, value.textValue);
            break;
        case Parameter::BoolType:
            setParameterInt(p, value.boolValue ? 1 : 0);
            break;
        case Parameter::IntType:
            setParameterInt(p, value.intValue);
            break;
        default:
            break;
        }
        if (!dynamic_cast<VirtualParameter*>(p) && !p->isTrigger())
            fireParameterUpdate(p, true);
    }
    // Until here current names the preset being left. The property map is replaced whole, not
    // merged: keys the new preset lacks vanish from the module.
    internal_->presets.current = index;
    internal_->properties = stored;
}

void Nodlet::getPresetNames(std::vector<std::string>& out) const
{
    for (const auto& preset : internal_->presets)
        out.push_back(preset->getName());
}

void Nodlet::preparePresetsForSave()
{
    storeCurrentPreset();
    savePresetExtras();
}

void Nodlet::presetsLoaded()
{
    loadPresetExtras();
}

int32_t Nodlet::addPreset(bool readOnly, bool captureState)
{
    const bool first = internal_->presets.empty();
    bool copyProperties = false;
    if (first) {
        internal_->presets.items.reserve(16);
        if (captureState) {
            // Has to run before storeStateInto below, so that what it brings up to date is
            // captured.
            prepareSave();
            copyProperties = true;
        }
    }
    // The number is the count plus one: with two presets the new one is "Preset 3". Seven
    // characters, up to 20 digits and the terminator need 28 of the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%s %zu", "Preset", internal_->presets.size() + 1);
    auto preset = std::make_unique<Preset>(name, readOnly);
    storeStateInto(*preset);
    if (copyProperties)
        preset->getProperties() = internal_->properties;
    internal_->presets.items.push_back(std::move(preset));

    Parameter* number = getParameter(ParamPresetNumber);
    if (number)
        number->addChoice(name);
    if (first && number) {
        // Without a pool nothing of the module can be registered.
        ParameterPool* pool = ParameterPool::existing();
        const bool registered = pool && pool->hasParametersOf(this);
        number->setVisible(true);
        number->setRemote(true);
        if (registered)
            pool->registerParameter(number);
    }
    // The presets block is part of the patch: every edit of it below marks
    // the patch modified.
    postEvent(InstanceEvent::Modified);
    // The new count, one past the new preset's index. current is left alone, so adding selects
    // nothing.
    return static_cast<int32_t>(internal_->presets.size());
}

void Nodlet::resetPresetToDefaults(uint32_t index)
{
    if (index >= internal_->presets.size())
        return;
    Preset& preset = *internal_->presets[index];
    // Rewrites just the values the preset already holds; the module's live parameters stay as they
    // are.
    for (auto& [id, value] : preset.getValues()) {
        if (!Preset::keepsId(id))
            continue;
        Parameter* p = getParameter(id);
        if (!p)
            continue;
        value.userMin = p->getDefaultUserMin();
        value.userMax = p->getDefaultUserMax();
        p->setValueToBasic(value, p->getDefaultText());
        value.mutationFactor = p->getDefaultMutationFactor();
        value.lockedForRandom = false;
    }
    preset.getProperties().clear();
    postEvent(InstanceEvent::Modified);
}

void Nodlet::copyPreset(uint32_t source, uint32_t target)
{
    if (source >= internal_->presets.size() || target >= internal_->presets.size())
        return;
    // The live state may be newer than what the current preset holds; without this store the copy
    // would miss it.
    if (static_cast<int32_t>(source) == internal_->presets.current)
        storeCurrentPreset();
    Preset& from = *internal_->presets[source];
    Preset& to = *internal_->presets[target];
    postEvent(InstanceEvent::Modified);
    // A read-only source passes on the module's live state and properties, not its own stored
    // values.
    if (from.isReadOnly()) {
        storeStateInto(to);
        for (const auto& [key, value] : internal_->properties)
            to.getProperties()[key] = value;
        return;
    }
    if (&from == &to)
        return;
    // A merge: ids and keys found only in the target stay.
    for (const auto& [id, value] : from.getValues())
        if (Preset::keepsId(id))
            to.getValues()[id] = value;
    for (const auto& [key, value] : from.getProperties())
        to.getProperties()[key] = value;
}

uint32_t Nodlet::deletePreset(uint32_t index)
{
    if (index >= internal_->presets.size())
        return static_cast<uint32_t>(internal_->presets.size());
    Parameter* number = getParameter(ParamPresetNumber);
    const int32_t deleted = static_cast<int32_t>(index);
    // With -1, the recall that follows has no preset to store into; otherwise the live state would
    // land in the preset that took the deleted one's place.
    if (deleted == internal_->presets.current) {
        internal_->presets.current = -1;
    } else if (internal_->presets.current > deleted) {
        // The current preset moves down one place; so does the selection,
        // so that later stores still go into it.
        --internal_->presets.current;
        // Deleting 1 while 3 is current gives 2. No update is fired, as the same preset stays
        // current.
        if (number)
            setParameterInt(number, internal_->presets.current);
    }
    internal_->presets.items.erase(internal_->presets.items.begin() + index);
    if (number)
        number->removeChoiceAt(index);

    if (internal_->presets.current == -1) {
        if (!internal_->presets.empty()) {
            // Selects the preset that slid into the gap, or the new last one: after deleting index
            // 3 of four, min(3, 2) gives 2.
            selectPreset(std::min(deleted, static_cast<int32_t>(internal_->presets.size()) - 1));
        } else if (number) {
            number->setVisible(false);
            number->setRemote(false);
            if (ParameterPool* pool = ParameterPool::existing())
                pool->unlinkParameter(number);
        }
    }
    postEvent(InstanceEvent::Modified);
    return static_cast<uint32_t>(internal_->presets.size());
}

void Nodlet::renamePreset(uint32_t index, const std::string& name)
{
    if (index >= internal_->presets.size())
        return;
    internal_->presets[index]->setName(name);
    if (Parameter* number = getParameter(ParamPresetNumber))
        number->setChoiceAt(name, index);
    postEvent(InstanceEvent::Modified);
}

// order[i] is the old index of the preset that goes to place i: {2, 0, 1} puts the third preset
// first. Presets missing from readOnly keep their flag.
void Nodlet::reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly)
{
    // Equal length, indices in range and no repeats together prove that each preset is named once.
    // A repeat would move the same pointer twice and leave a null entry.
    std::vector<bool> seen(internal_->presets.size(), false);
    bool permutation = order.size() == internal_->presets.size();
    for (size_t i = 0; permutation && i < order.size(); ++i) {
        permutation = order[i] < internal_->presets.size() && !seen[order[i]];
        if (permutation)
            seen[order[i]] = true;
    }
    if (!permutation) {
        Log::error("reorderPresets: the order does not name every preset once");
        return;
    }

    // Stored while current still fits the old order, and before the marks change, since a preset
    // made read-only below would refuse the store.
    storeCurrentPreset();
    std::vector<std::unique_ptr<Preset>> reordered;
    std::vector<std::string> names;
    reordered.reserve(internal_->presets.size());
    for (uint32_t old : order) {
        auto mark = readOnly.find(old);
        if (mark != readOnly.end())
            internal_->presets[old]->setReadOnly(mark->second);
        names.push_back(internal_->presets[old]->getName());
        reordered.push_back(std::move(internal_->presets.items[old]));
    }
    Parameter* number = getParameter(ParamPresetNumber);
    if (number) {
        number->clearChoices();
        number->addChoices(names);
    }
    internal_->presets.items = std::move(reordered);
    if (internal_->gui)
        internal_->gui->updatePresetControls();

    // The number keeps its position, not its preset: at position 0 with {2, 0, 1} the update
    // concerns the former third preset. The flag makes a recall during it skip its store.
    internal_->presets.applyingOrder = true;
    if (number) {
        int position = 0;
        number->getValue(position);
        setParameterInt(number, position);
        fireParameterUpdate(number, true);
        refreshParameterRange(number);
    }
    internal_->presets.applyingOrder = false;
    postEvent(InstanceEvent::Modified);
}

// Edits a value the preset already has and adds none. Without a parameter the text is ignored;
// range, lock and mutation factor are still written.
void Nodlet::setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text, bool locked,
                            double userMin, double userMax, double mutationFactor)
{
    if (index >= internal_->presets.size())
        return;
    PresetValue* value = internal_->presets[index]->findValue(id);
    if (!value)
        return;
    value->userMin = userMin;
    value->userMax = userMax;
    if (parameter) {
        parameter->setValueToBasic(*value, text);
        if (userMin != parameter->getDefaultUserMin())
            value->userMinSet = true;
        if (userMax != parameter->getDefaultUserMax())
            value->userMaxSet = true;
    }
    value->lockedForRandom = locked;
    value->mutationFactor = mutationFactor;
}

// The values themselves stay, presets without the id are skipped, and read-only presets are
// changed too.
void Nodlet::applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin, double userMax,
                                                  double mutationFactor)
{
    Parameter* parameter = getParameter(id);
    for (auto& preset : internal_->presets) {
        PresetValue* value = preset->findValue(id);
        if (!value)
            continue;
        value->userMin = userMin;
        value->userMax = userMax;
        if (parameter) {
            if (userMin != parameter->getDefaultUserMin())
                value->userMinSet = true;
            if (userMax != parameter->getDefaultUserMax())
                value->userMaxSet = true;
        }
        value->lockedForRandom = locked;
        value->mutationFactor = mutationFactor;
    }
}

void Nodlet::setPresetProperty(uint32_t index, const std::string& key, const std::string& value)
{
    if (index < internal_->presets.size())
        internal_->presets[index]->getProperties()[key] = value;
}

void Nodlet::clearPresets()
{
    internal_->presets.items.clear();
    if (Parameter* number = getParameter(ParamPresetNumber))
        number->clearChoices();
    internal_->presets.current = -1;
}

} // namespace tarvik
