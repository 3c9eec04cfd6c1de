// The adapter stands for its group: these operations go to the group as
// the forwarding table in DSPAdapter.h says.
#include "engine/DSPAdapter.h"

#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"

namespace tarvik {

bool DSPAdapter::ownsParameterId(int id)
{
    return id == ParamMode || id == ParamRandomize || id == ParamMutate || id == ParamUseFades ||
           id == ParamOpenUI;
}

bool DSPAdapter::ownsStateOf(int id)
{
    return id == ParamMode || id == ParamRandomize || id == ParamMutate || id == ParamOpenUI;
}

bool DSPAdapter::keepsValueOf(const Parameter* p) const
{
    return !group_ || !p || ownsParameterId(p->getId());
}

Parameter* DSPAdapter::getParameter(int id) const
{
    if (ownsParameterId(id) || !group_)
        return Nodlet::getParameter(id);
    return group_->getParameter(id);
}

bool DSPAdapter::setParameterValue(int id, const std::string& text)
{
    if (ownsParameterId(id) || !group_)
        return Nodlet::setParameterValue(id, text);
    return group_->setParameterValue(id, text);
}

bool DSPAdapter::setParameterFloat(Parameter* p, float value)
{
    return keepsValueOf(p) ? Nodlet::setParameterFloat(p, value) : group_->setParameterFloat(p, value);
}

bool DSPAdapter::setParameterInt(Parameter* p, int value)
{
    return keepsValueOf(p) ? Nodlet::setParameterInt(p, value) : group_->setParameterInt(p, value);
}

bool DSPAdapter::setParameterString(Parameter* p, const std::string& value)
{
    return keepsValueOf(p) ? Nodlet::setParameterString(p, value) : group_->setParameterString(p, value);
}

bool DSPAdapter::setParameterBool(Parameter* p, bool value)
{
    return keepsValueOf(p) ? Nodlet::setParameterBool(p, value) : group_->setParameterBool(p, value);
}

bool DSPAdapter::copyParameterFrom(Parameter* p, Parameter* source)
{
    return keepsValueOf(p) ? Nodlet::copyParameterFrom(p, source) : group_->copyParameterFrom(p, source);
}

bool DSPAdapter::setParameterDouble(Parameter* p, double value)
{
    return keepsValueOf(p) ? Nodlet::setParameterDouble(p, value) : group_->setParameterDouble(p, value);
}

bool DSPAdapter::setParameterDoubleAlt1(Parameter* p, double value, int steps)
{
    return keepsValueOf(p) ? Nodlet::setParameterDoubleAlt1(p, value, steps)
                           : group_->setParameterDoubleAlt1(p, value, steps);
}

bool DSPAdapter::setParameterDoubleAlt2(Parameter* p, double value, int steps)
{
    return keepsValueOf(p) ? Nodlet::setParameterDoubleAlt2(p, value, steps)
                           : group_->setParameterDoubleAlt2(p, value, steps);
}

void DSPAdapter::setParameterState(Parameter* p, bool state)
{
    if (!p)
        return;
    if (!group_ || ownsStateOf(p->getId()))
        Nodlet::setParameterState(p, state);
    else
        group_->setParameterState(p, state);
}

void DSPAdapter::fireParameterUpdate(Parameter* p, bool tellOwner)
{
    if (keepsValueOf(p))
        Nodlet::fireParameterUpdate(p, tellOwner);
    else
        group_->fireParameterUpdate(p, tellOwner);
}

void DSPAdapter::formatValue(Parameter* p, std::string& out)
{
    // The group hands a virtual parameter to its target's owner.
    if (!group_ || !p || ownsStateOf(p->getId()))
        Nodlet::formatValue(p, out);
    else
        group_->formatValue(p, out);
}

void DSPAdapter::refreshParameterRange(Parameter* p)
{
    if (group_)
        group_->refreshParameterRange(p);
    else
        Nodlet::refreshParameterRange(p);
}

void DSPAdapter::randomize()
{
    if (group_)
        group_->randomize();
}

void DSPAdapter::mutate()
{
    if (group_)
        group_->mutate();
}

void DSPAdapter::getParameters(std::vector<Parameter*>& out) const
{
    if (group_) {
        std::vector<Parameter*> fromGroup;
        group_->getParameters(fromGroup);
        for (Parameter* p : fromGroup) {
            const int id = p->getId();
            if (id != NodletGroup::ParamSetAsCurrent && id != ParamOpenUI && id != ParamUseFades &&
                id != ParamMutate && id != ParamRandomize && id != ParamMode)
                out.push_back(p);
        }
    }
    for (const auto& [id, p] : parameterMap())
        if (id != ParamPresetNumber)
            out.push_back(p);
}

void DSPAdapter::getAllLinks(std::vector<LinkPair>& out) const
{
    if (group_)
        group_->getAllLinks(out);
    Nodlet::getAllLinks(out);
}

void DSPAdapter::storeCurrentPreset()
{
    if (group_)
        group_->storeCurrentPreset();
}

void DSPAdapter::recallPreset(int32_t index)
{
    if (group_)
        group_->recallPreset(index);
}

void DSPAdapter::preparePresetsForSave()
{
    if (group_)
        group_->preparePresetsForSave();
}

void DSPAdapter::presetsLoaded()
{
    if (group_)
        group_->presetsLoaded();
}

int32_t DSPAdapter::addPreset(bool readOnly, bool captureState)
{
    return group_ ? group_->addPreset(readOnly, captureState) : 0;
}

void DSPAdapter::resetPresetToDefaults(uint32_t index)
{
    if (group_)
        group_->resetPresetToDefaults(index);
}

void DSPAdapter::copyPreset(uint32_t source, uint32_t target)
{
    if (group_)
        group_->copyPreset(source, target);
}

uint32_t DSPAdapter::deletePreset(uint32_t index)
{
    return group_ ? group_->deletePreset(index) : 0;
}

void DSPAdapter::renamePreset(uint32_t index, const std::string& name)
{
    if (group_)
        group_->renamePreset(index, name);
}

void DSPAdapter::reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly)
{
    if (group_)
        group_->reorderPresets(order, readOnly);
}

void DSPAdapter::setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text,
                                bool locked, double userMin, double userMax, double mutationFactor)
{
    if (group_)
        group_->setPresetValue(index, id, parameter, text, locked, userMin, userMax, mutationFactor);
}

void DSPAdapter::applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin, double userMax,
                                                      double mutationFactor)
{
    if (group_)
        group_->applyParameterPropertiesToAllPresets(id, locked, userMin, userMax, mutationFactor);
}

void DSPAdapter::setPresetProperty(uint32_t index, const std::string& key, const std::string& value)
{
    if (group_)
        group_->setPresetProperty(index, key, value);
}

void DSPAdapter::clearPresets()
{
    if (group_)
        group_->clearPresets();
}

bool DSPAdapter::executeCommand(const std::string& command, const std::string& argument)
{
    if (group_ && command.rfind("QXN_preset", 0) == 0)
        return group_->executeCommand(command, argument);
    return Nodlet::executeCommand(command, argument);
}

NodletGUI* DSPAdapter::getGUI()
{
    return group_ ? group_->getGUI() : Nodlet::getGUI();
}

void DSPAdapter::showGUI(WindowHandle* parent)
{
    if (group_)
        group_->showGUI(parent);
}

void DSPAdapter::hideGUI()
{
    if (group_)
        group_->hideGUI();
}

void DSPAdapter::closeGUI()
{
    if (group_)
        group_->closeGUI();
}

void DSPAdapter::mergeLists(std::vector<Parameter*>& out, bool remote) const
{
    std::vector<Parameter*> fromGroup;
    std::vector<Parameter*> own;
    if (group_) {
        if (remote)
            group_->getRemoteParameters(fromGroup);
        else
            group_->getVisibleParameters(fromGroup);
    }
    if (remote)
        Nodlet::getRemoteParameters(own);
    else
        Nodlet::getVisibleParameters(own);
    for (Parameter* p : fromGroup) {
        const int id = p->getId();
        if (id != NodletGroup::ParamSetAsCurrent && id != ParamOpenUI && id != ParamMutate &&
            id != ParamRandomize && id != ParamMode)
            out.push_back(p);
    }
    for (Parameter* p : own)
        if (p->getId() != ParamPresetNumber)
            out.push_back(p);
}

void DSPAdapter::getVisibleParameters(std::vector<Parameter*>& out) const
{
    mergeLists(out, false);
}

void DSPAdapter::getRemoteParameters(std::vector<Parameter*>& out) const
{
    mergeLists(out, true);
}

const std::string& DSPAdapter::getName() const
{
    return group_ ? group_->getName() : Nodlet::getName();
}

void DSPAdapter::setName(const std::string& name)
{
    Nodlet::requestRename(name);
    if (group_)
        group_->requestRename(name);
}

void DSPAdapter::rename(const std::string& name)
{
    Nodlet::rename(name);
    if (group_)
        group_->rename(name);
}

void DSPAdapter::requestRename(const std::string& name)
{
    Nodlet::requestRename(name);
    if (group_)
        group_->requestRename(name);
}

void DSPAdapter::setUID(const std::string& uid)
{
    Nodlet::setUID(uid);
    if (group_)
        group_->wrapperOwnerUID = uidRef();
}

void DSPAdapter::setParentGroup(NodletGroup* parent)
{
    parentGroup = parent;
    if (group_)
        group_->setParentGroup(parent);
}

void DSPAdapter::setProcessingMode(int32_t mode, bool notify)
{
    Nodlet::setProcessingMode(mode, notify);
    if (group_)
        group_->setProcessingMode(mode, false);
}

bool DSPAdapter::hasFlags(int32_t mask)
{
    if (mask & 256)
        return false;
    return group_ ? group_->hasFlags(mask) : Nodlet::hasFlags(mask);
}

void DSPAdapter::setProperty(const std::string& key, const std::string& value)
{
    if (group_)
        group_->setProperty(key, value);
}

std::string DSPAdapter::getProperty(const std::string& key)
{
    return group_ ? group_->getProperty(key) : std::string();
}

bool DSPAdapter::hasProperty(const std::string& key)
{
    return group_ && group_->hasProperty(key);
}

std::vector<std::string> DSPAdapter::getPropertyKeys()
{
    return group_ ? group_->getPropertyKeys() : std::vector<std::string>();
}

int32_t DSPAdapter::getGUIType()
{
    return group_ ? group_->getGUIType() : guiType;
}

NodletRect DSPAdapter::getGeometry(size_t index)
{
    return group_ ? group_->getGeometry(index) : Nodlet::getGeometry(index);
}

void DSPAdapter::setGeometry(const NodletRect& rect, size_t index)
{
    if (group_)
        group_->setGeometry(rect, index);
}

const std::vector<NodletRect>& DSPAdapter::getGeometries()
{
    return group_ ? group_->getGeometries() : Nodlet::getGeometries();
}

void DSPAdapter::addGeometry(const NodletRect& rect)
{
    if (group_)
        group_->addGeometry(rect);
}

void DSPAdapter::setGeometries(const std::vector<NodletRect>& rects)
{
    if (group_)
        group_->setGeometries(rects);
}

void DSPAdapter::setGUIGeometry(const NodletRect& rect)
{
    if (group_)
        group_->setGUIGeometry(rect);
}

NodletRect DSPAdapter::getGUIGeometry()
{
    return group_ ? group_->getGUIGeometry() : Nodlet::getGUIGeometry();
}

} // namespace tarvik
