/*
 * Takes a hosted VST 3 class apart in order and carries parameter values between the module and
 * the plug-in. Changes from either side are queued in toProcessor_ for the processor; changes made
 * in the module also go into toController_, which the GUI idle pass empties into the edit
 * controller. Two id maps translate between plug-in and module numbering on the way. Choosing a
 * preset ends either in a queued command that loads a file or in a point for the program-change
 * parameter. Restart requests refresh values, latency or titles in place, and ask for a relink
 * when the pins no longer fit.
 */
#include "hosts/vst3/NodletVST3.h"

#include "hosts/vst3/VST3DLLCache.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/bundle/PBundleCode.h"
#include "util/Log.h"

#include <charconv>
#include <cmath>

namespace tarvik {

using namespace vst3;

NodletVST3::NodletVST3(const std::string& classId, const std::string& pluginName, const std::string& vendorName,
                       const std::string& path)
    : HostedPluginNodlet(classId, pluginName, vendorName, path, "VST3: "), classId_(classId), pluginName_(pluginName)
{
    changeCapabilities().window(GUIOwn).addFlags(FlagSyncable);
    // setParameterValue reads this state, together with an empty pluginIds_, as "parameters not
    // made yet", and dspInfoChanged does nothing while it lasts.
    switchEnabled(false);
}

NodletVST3::~NodletVST3()
{
    Log::info("%s dtor in", moduleName().c_str());
    // The editor view goes before the controller that made it.
    closeGUI();
    // The context holds a pointer to this module, so it is withdrawn while the members an idle
    // tick uses are still whole.
    if (idleRegistered_)
        if (NodletContext* context = getContext())
            context->removeGuiIdleListener(this);
    // One of the two is enough to need the teardown, as after a load that made the component but
    // no controller.
    if (component_ || editController_) {
        if (ParameterPool::exists())
            ParameterPool::instance()->unregisterSource(this);
        releasePlugin();
    }
    // The buffers go after the plug-in, which was handed pointers to them.
    freeBusBuffers();
    Log::info("%s dtor out", moduleName().c_str());
}

std::string NodletVST3::moduleName() const
{
    // The plug-in's name stands in for an empty module name, so that log lines still tell which
    // plug-in they mean.
    const std::string& name = getName();
    return name.empty() ? pluginName_ : name;
}

// Undoes the load from the outside in: view, connections, extra interfaces, controller, component,
// factory, and the bundle's code last. Pointers are tested before use and cleared afterwards, so a
// plug-in that was only partly loaded can be taken down too.
void NodletVST3::releasePlugin()
{
    releaseView();
    // Has to come before the pointers are cleared: connectPoints returns at once without a
    // processor and a controller.
    connectPoints(false);
    if (unitInfo_)
        unitInfo_->release();
    if (midiMapping_)
        midiMapping_->release();
    if (audioProcessor_)
        audioProcessor_->release();
    unitInfo_ = nullptr;
    midiMapping_ = nullptr;
    audioProcessor_ = nullptr;
    if (editController_) {
        // The controller was given handler_, a member of this module; taking it back keeps the
        // controller from calling into a module that is going away.
        editController_->setComponentHandler(nullptr);
        // A controller that is the component itself is terminated once, through component_ below.
        if (!controllerIsComponent_ && controllerInitialized_)
            editController_->terminate();
    }
    // Such components are known to fail when terminated.
    const bool terminate = !(getVendor() == "Waves" && !wavesVersion93_);
    if (component_ && componentInitialized_ && terminate)
        component_->terminate();
    // Both pointers are released even when they are one object, so each must own a reference.
    if (editController_)
        editController_->release();
    if (component_)
        component_->release();
    editController_ = nullptr;
    component_ = nullptr;
    if (factory_)
        factory_->release();
    factory_ = nullptr;
    // The objects' code lives in the bundle, so the cache gets it back after the last release()
    // call; otherwise that call could run in unloaded code.
    if (bundle_)
        VST3DLLCache::instance()->release(getBundlePath());
    bundle_ = nullptr;
}

// Links or unlinks the two halves in both directions; a failure in one direction is logged and the
// other is still tried. A successful queryInterface adds a reference, so both points are released
// at the end whichever branch ran.
void NodletVST3::connectPoints(bool connect)
{
    if (!audioProcessor_ || !editController_ || controllerIsComponent_)
        return;
    IConnectionPoint* processorPoint = nullptr;
    IConnectionPoint* controllerPoint = nullptr;
    if (audioProcessor_->queryInterface(IConnectionPoint::iid.tuid(), reinterpret_cast<void**>(&processorPoint)) !=
        kResultOk)
        processorPoint = nullptr;
    if (editController_->queryInterface(IConnectionPoint::iid.tuid(), reinterpret_cast<void**>(&controllerPoint)) !=
        kResultOk)
        controllerPoint = nullptr;
    if (processorPoint && controllerPoint) {
        if (connect) {
            if (const tresult r = processorPoint->connect(controllerPoint))
                Log::error("connect1 failed: %d", r);
            if (const tresult r = controllerPoint->connect(processorPoint))
                Log::error("connect2 failed: %d", r);
        } else {
            if (const tresult r = processorPoint->disconnect(controllerPoint))
                Log::error("disconnect1 failed with : %d", r);
            if (const tresult r = controllerPoint->disconnect(processorPoint))
                Log::error("disconnect2 failed with : %d", r);
        }
    }
    if (processorPoint)
        processorPoint->release();
    if (controllerPoint)
        controllerPoint->release();
}

void NodletVST3::tellUser(const std::string& text)
{
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(text);
    postEvent(event.kind, &event);
}

void NodletVST3::markPatchModified()
{
    postEvent(InstanceEvent::Modified);
}

int32_t NodletVST3::moduleIdOf(ParamID id) const
{
    auto it = moduleIds_.find(id);
    return it == moduleIds_.end() ? -1 : it->second;
}

// Leaves id untouched when it returns false. Callers must test the result, since 0 can be a real
// plug-in parameter id.
bool NodletVST3::pluginIdOf(int32_t moduleId, ParamID& id) const
{
    auto it = pluginIds_.find(moduleId);
    if (it == pluginIds_.end())
        return false;
    id = it->second;
    return true;
}

void NodletVST3::queuePoint(ParamID id, double value)
{
    toProcessor_.set(id, value);
}

// An edit of a parameter without a module counterpart still reaches the processor. The value is
// not queued for the controller, because the edit comes from the plug-in's own side.
void NodletVST3::performEdit(ParamID id, double value)
{
    const int32_t moduleId = moduleIdOf(id);
    if (Parameter* p = moduleId >= 0 ? getParameter(moduleId) : nullptr) {
        p->setValue(value);
        refreshWindow(moduleId);
        fireParameterUpdate(p, false);
        // Keeps the newest id until the next GUI tick: edits of 5 and then 9 between two ticks
        // report 9 alone.
        touchedByEditor_.store(moduleId, std::memory_order_relaxed);
    }
    queuePoint(id, value);
}

void NodletVST3::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == ParamPresetNumber) {
        Parameter* preset = getParameter(ParamPresetNumber);
        int n = 0;
        if (preset)
            preset->getValue(n);
        // Maps the preset number to a program index, or to a negative value for a preset file,
        // whose path is then in presetPaths_.
        auto program = presetPrograms_.find(n);
        // A patch being read holds the plug-in's values and state as they
        // were after the selection: selecting it again would load the
        // program or preset afresh over them.
        if (program == presetPrograms_.end() || restoringPatch_)
            return;
        if (program->second < 0) {
            // The index travels, not the path, so no path is ever cut.
            if (presetPaths_.count(n))
                queueCommand("VST3_LoadPreset", std::to_string(n));
            return;
        }
        if (programChangeParameter_ && programChangeStepCount_ > 0) {
            ParamID pid = 0;
            if (!pluginIdOf(programChangeParameter_->getId(), pid))
                return;
            // Scales the program index to the normalized range: program 4 with a step count of 8
            // gives 0.5. The test above keeps a step count of 0 out of the division.
            const double value = static_cast<double>(program->second) / static_cast<double>(programChangeStepCount_);
            queuePoint(pid, value);
            toController_.set(pid, value);
        }
        return;
    }
    if (id < 0 || !p)
        return;
    ParamID pid = 0;
    if (!pluginIdOf(id, pid))
        return;
    // No scaling here: these parameters hold the normalized value itself, just as performEdit and
    // refreshPluginParameters store it.
    double value = 0.0;
    p->getValue(value);
    queuePoint(pid, value);
    toController_.set(pid, value);
}

bool NodletVST3::executeCommand(const std::string& command, const std::string& argument)
{
    const bool handled = Nodlet::executeCommand(command, argument);
    if (command.rfind("VST3_LoadPreset", 0) != 0)
        return handled;
    int32_t index = -1;
    // The whole argument must be a number: "12" is looked up, while "12x" stops early and is
    // refused. Text without a number leaves index at -1.
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), index);
    auto path = presetPaths_.find(index);
    if (error != std::errc() || end != argument.data() + argument.size() || path == presetPaths_.end()) {
        Log::error("%s VST3_LoadPreset: no preset file %s", moduleName().c_str(), argument.c_str());
        // A refused preset still counts as handled, since the command was meant for this module.
        return true;
    }
    loadPresetFile(path->second);
    return true;
}

bool NodletVST3::setParameterValue(int id, const std::string& text)
{
    // Built-in ids are negative and go on to the base. For the others, setting restoringPatch_
    // makes parameterChanged ignore preset selections that arrive while the patch is read.
    if (id >= 0 && !isEnabled() && pluginIds_.empty()) {
        restoringPatch_ = true;
        keepSavedParameterText(id, text);
        return true;
    }
    return HostedPluginNodlet::setParameterValue(id, text);
}

void NodletVST3::formatValue(Parameter* p, std::string& out)
{
    // For the plug-in's own parameters, whose ids start at 0, out stays as the caller passed it.
    if (p && p->getId() < 0)
        ParameterSource::formatValue(p, out);
}

void NodletVST3::pluginGuiIdle(double)
{
    // A patch read never ends past a GUI tick, with postLoad or without.
    restoringPatch_ = false;
    // The controller is tested inside the callback, so waiting values are taken out even when
    // there is none.
    toController_.take([this](ParamID id, double value) {
        if (editController_)
            editController_->setParamNormalized(id, value);
    });
    // Reading and resetting in one step means an id stored by the editor in between is not lost.
    const int32_t touched = touchedByEditor_.exchange(-1, std::memory_order_relaxed);
    if (touched >= 0 && parameterUpdateCallback_)
        if (Parameter* p = getParameter(touched))
            parameterUpdateCallback_->parameterUpdated(p);
    if (plugView_)
        runLoop_.serve();
}

void NodletVST3::refreshPluginParameters(bool onlyChanged, bool notifyOwner)
{
    if (!editController_)
        return;
    for (const auto& [pid, moduleId] : moduleIds_) {
        Parameter* p = getParameter(moduleId);
        if (!p)
            continue;
        const double value = editController_->getParamNormalized(pid);
        double current = 0.0;
        p->getValue(current);
        // NaN compares unequal even to itself, so without these tests such a parameter would count
        // as changed on every refresh.
        if (onlyChanged && (current == value || std::isnan(value) || std::isnan(current)))
            continue;
        p->setValue(value);
        refreshWindow(moduleId);
        fireParameterUpdate(p, notifyOwner);
    }
}

void NodletVST3::restartComponent(int32_t flags)
{
    // Must be read before latencySamples_ changes below, as the last test compares the old pin
    // with the new latency.
    const bool hadLatencyPin = hasLatencyPin();
    if (flags & kMidiCCAssignmentChanged)
        Log::error("kMidiCCAssignmentChanged");
    if (flags & kReloadComponent)
        Log::error("kReloadComponent");
    if (flags & kIoChanged)
        Log::info("%s kIoChanged", moduleName().c_str());
    if (flags & kParamValuesChanged)
        refreshPluginParameters(true, false);
    if ((flags & kLatencyChanged) && audioProcessor_) {
        latencySamples_ = audioProcessor_->getLatencySamples();
        latency_.store(static_cast<Sample>(latencySamples_), std::memory_order_relaxed);
        Log::info("%s kLatencyChanged to %u", moduleName().c_str(), latencySamples_);
    }
    if ((flags & kParamTitlesChanged) && editController_)
        renameParameters();
    if (flags & kNoteExpressionChanged)
        Log::error("kNoteExpressionChanged");
    if (flags & kIoTitlesChanged)
        Log::error("kIoTitlesChanged");
    // A latency going from 0 to 256 needs a new pin and so a relink; from 256 to 512 the pin stays
    // and just the value it carries changes.
    if ((flags & kIoChanged) || hadLatencyPin != (latencySamples_ != 0))
        queueRelink();
}

} // namespace tarvik
