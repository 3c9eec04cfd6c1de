/*
 * Implements the base that processing modules build on: each one gets a UID, enters a process-wide
 * registry under it and creates a set of built-in parameters at construction. Subclasses then
 * declare their type, flags and window kind, init supplies the context and DSP settings, and
 * parameterChanged turns built-in parameter changes into mode switches, preset recalls,
 * randomizing or window events. The setters pass through ParameterSource first and refresh the
 * module window afterwards. Requests for other parts of the program leave as instance events
 * through the context, and are dropped while there is none. Block evaluation itself is left to the
 * run state made in the constructor.
 */
#include "model/module/Nodlet.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/sync/SyncSource.h"
#include "util/threads/Condition.h"
#include "util/Log.h"
#include "util/threads/ProcessingPass.h"
#include "util/threads/MutexLocker.h"
#include "platform/preferences/Settings.h"
#include "util/StringTools.h"

#include <climits>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace tarvik {

// UID registry

namespace {

// Modules are made and destroyed on the GUI thread, but the OSC receiver
// looks UIDs up on its own thread: the map and the counter share one lock.
struct UIDRegistry {
    MutexOLD lock{"NodletUIDs", false};
    // Ordered by UID text, not by number, so "UID_10" comes before "UID_9" in getAllNodletUIDs.
    std::map<std::string, Nodlet*> modules;
    int64_t counter = 0;
    // A separate flag, since any counter value, 0 and -1 included, is a legal start.
    bool counterSet = false;
};

// The local static is built on first use, which the language makes thread-safe, so the registry
// exists for whichever thread asks first.
UIDRegistry& uidRegistry()
{
    static UIDRegistry registry;
    return registry;
}

// Seconds since 1 January 1970 00:00 local time: counted from 5 January
// (which mktime accepts in every time zone) plus four days.
int64_t initialUIDCounter()
{
    std::tm base{};
    // tm_year counts from 1900 and tm_mon from 0; tm_isdst = -1 lets mktime work out daylight
    // saving itself.
    base.tm_year = 70;
    base.tm_mon = 0;
    base.tm_mday = 5;
    base.tm_isdst = -1;
    std::time_t start = std::mktime(&base);
    std::time_t now = std::time(nullptr);
    // mktime and time both report failure as -1. The counter then starts at -1, so the UIDs begin
    // with "UID_-1" and "UID_0".
    if (start == static_cast<std::time_t>(-1) || now == static_cast<std::time_t>(-1))
        return -1;
    // 345600 is 4 * 86400, the four days between 1 and 5 January. At local midnight on 6 January
    // 1970 the difference is 86400 and the result 432000, five full days.
    return static_cast<int64_t>(std::difftime(now, start)) + 345600;
}

struct Switches {
    bool presetIntegerScaling = false;
    bool mutateOverRange = true;
};

// Read once, by the first module constructed.
const Switches& switches()
{
    // The lambda runs once, on the first call, and the result is kept for the whole process: a
    // setting changed later has no effect until the next start.
    static const Switches s = [] {
        Switches out;
        int scaling = 0;
        readConfigIntValue("Parameter.presetUsesIntegerScaling", scaling);
        // Only the exact value 1 switches this on; 2 or -1 count as off. The same test applies to
        // the mutate switch below, whose starting value is 1 instead of 0.
        out.presetIntegerScaling = scaling == 1;
        if (out.presetIntegerScaling)
            Log::info("Preset integer scaling enabled");
        int overRange = 1;
        readConfigIntValue("Parameter.useMutateOverRange", overRange);
        out.mutateOverRange = overRange == 1;
        Log::debug(out.mutateOverRange ? "Mutate over range enabled" : "Mutate over range disabled");
        return out;
    }();
    return s;
}

} // namespace

// Only picks a free UID and does not reserve it: the caller registers it in a separate step. Two
// callers still get different numbers, because the counter moves on under the lock with each
// candidate.
void makeUID(std::string& out)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    if (!r.counterSet) {
        r.counter = initialUIDCounter();
        r.counterSet = true;
    }
    // Every candidate uses up a number, taken or not. With the counter at 100 and a live module at
    // "UID_100", the second pass answers "UID_101" and leaves the counter at 102. This matters
    // because loaded patches bring their own UIDs, which the counter knows nothing about.
    do {
        out = "UID_" + std::to_string(r.counter++);
    } while ([&] {
        auto it = r.modules.find(out);
        return it != r.modules.end() && it->second;
    }());
}

void startUIDCounterAt(int64_t first)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    r.counter = first;
    // Without this mark the next makeUID would overwrite the chosen start with the clock.
    r.counterSet = true;
}

Nodlet* findNodletByUID(const std::string& uid)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    auto it = r.modules.find(uid);
    return it == r.modules.end() ? nullptr : it->second;
}

// Appends without clearing out first. The names are copied under the lock, so a listed module may
// be gone by the time the caller looks it up; findNodletByUID then answers null.
void getAllNodletUIDs(std::vector<std::string>& out)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    for (const auto& [uid, module] : r.modules)
        if (module)
            out.push_back(uid);
}

void Nodlet::registerUID()
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    // When two modules carry the same UID, the first one registered keeps the entry and is the one
    // findNodletByUID answers.
    r.modules.emplace(internal_->uid, this);  // an existing entry stays
}

void Nodlet::unregisterUID()
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    // A UID taken over from a patch may be registered to another module.
    auto it = r.modules.find(internal_->uid);
    if (it != r.modules.end() && it->second == this)
        r.modules.erase(it);
}

bool Nodlet::presetUsesIntegerScaling()
{
    return switches().presetIntegerScaling;
}

bool Nodlet::useMutateOverRange()
{
    return switches().mutateOverRange;
}

// Construction and destruction

Nodlet::Nodlet()
{
    // The block walk's fields and the sample lanes' data and end pointers
    // (the port set starts with its input then output lanes) on one line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t line = offsetof(Nodlet, dspInfo);
    // These checks fail the build when a member is added or moved so that the block walk would
    // touch another cache line. Here dspInfo must start a 64-byte line; the stamp must begin
    // within it, and the leading vector and two pointers of samples_ must end within it.
    static_assert(line % 64 == 0);
    static_assert(offsetof(Nodlet, currentStamp) - line < 64);
    static_assert(offsetof(Nodlet, samples_) - line + sizeof(std::vector<Sample*>) + 2 * sizeof(Sample**) <= 64);
    // The MIDI set's input and output lanes (its first fields) on one line.
    static_assert(offsetof(Nodlet, midi_) % 64 + 2 * sizeof(LaneArray<MIDIPorts::Lane>) <= 64);
#pragma GCC diagnostic pop
    // 124 is 4 + 8 + 16 + 32 + 64: every flag in the enum except FlagSyncSource (1), FlagSyncable
    // (2) and FlagStepByStep (128). A subclass has to add those three itself.
    static_assert(DefaultFlags == 124 && GUIGeneric == 0, "NodletInternal's defaults");
    // Must come before registerUID, which uses the UID as its map key.
    makeUID(internal_->uid);
    setContext(nullptr);
    registerUID();
    run_ = makeNodletRun(*this);
    // Makes the first module read the configuration here, ahead of the preset parameter below,
    // whose curve depends on it.
    switches();
    createBuiltinParameters();
}

Nodlet::~Nodlet()
{
    // Leaving the link pool drops the module's links at both ends (by its
    // UID, which a module that left early may have handed on).
    if (ParameterPool* pool = ParameterPool::existing(); pool && !internal_->registriesLeft)
        pool->unregisterSource(this);

    // Within a destructor this call reaches Nodlet's own closeGUI, even if a subclass overrides
    // it. It runs while the parameters and the context pointer are still there, as it uses both.
    closeGUI();
    delete internal_->gui;
    internal_->gui = nullptr;

    for (InputConnection* c : inputConnections)
        delete c;
    inputConnections.clear();

    // Freeing is idempotent, so a disabled module frees its buffers too.
    freeBuffers();

    // After leaveRegistries this changes nothing: unregisterUID erases an entry only if it points
    // at this module, so a successor that took the UID keeps its own.
    unregisterUID();
}

void Nodlet::leaveRegistries()
{
    // A second pass must not reach the link pool: by then another module may hold the UID, and its
    // links would be dropped.
    if (internal_->registriesLeft)
        return;
    if (ParameterPool* pool = ParameterPool::existing())
        pool->unregisterSource(this);
    unregisterUID();
    internal_->registriesLeft = true;
}

bool Nodlet::hasLeftRegistries() const
{
    return internal_->registriesLeft;
}

void Nodlet::postEvent(uint32_t kind, const InstanceEvent* event)
{
    if (NodletContext* context = getContext())
        context->pushEvent(kind, event);
}

void Nodlet::notifyGraphChanged()
{
    if (NodletContext* context = getContext())
        context->graphChanged(this);
}

// The returned handle only refers to this module, and each chained call writes straight into
// internal_. There is no closing step, and the order of the calls counts.
Nodlet::Declared Nodlet::declare(std::string typeIdentifier, std::string name)
{
    internal_->typeId = std::move(typeIdentifier);
    internal_->instanceName = std::move(name);
    return Declared(*this);
}

Nodlet::Declared& Nodlet::Declared::flags(int32_t value)
{
    // Replaces the whole set, so bits added or removed earlier in the chain or by a base
    // constructor are lost.
    owner_.internal_->capabilityFlags = value;
    return *this;
}

Nodlet::Declared& Nodlet::Declared::addFlags(int32_t mask)
{
    owner_.internal_->capabilityFlags |= mask;
    return *this;
}

Nodlet::Declared& Nodlet::Declared::removeFlags(int32_t mask)
{
    // Clears just the bits in mask: removing FlagRandomize (16) from the default 124 leaves 108,
    // and pruneBuiltinParameters then drops "Randomize" and "Mutate".
    owner_.internal_->capabilityFlags &= ~mask;
    return *this;
}

Nodlet::Declared& Nodlet::Declared::window(int32_t kind)
{
    owner_.internal_->guiType = kind;
    return *this;
}

Nodlet::Declared& Nodlet::Declared::writesWholeBlocks(bool on)
{
    owner_.internal_->writesWholeBlocks = on;
    return *this;
}

Nodlet::Declared& Nodlet::Declared::pulledByDriver(bool on)
{
    owner_.internal_->pulledByDriver = on;
    return *this;
}

void Nodlet::setEnabled(bool on)
{
    const bool changed = on != enabled.load(std::memory_order_relaxed);
    // Stored before the graph is told, so that whoever reacts to the notice reads the new state.
    // The release store pairs with the acquire load in isEnabled.
    enabled.store(on, std::memory_order_release);
    if (changed)
        notifyGraphChanged();
}

// Identity

void Nodlet::setUID(const std::string& newUID)
{
    // Has to run before the UID changes, because the registry entry is looked up by the old one.
    // If the new UID already belongs to another module, registerUID leaves that entry alone.
    unregisterUID();
    internal_->uid = newUID;
    registerUID();
}

std::string Nodlet::getUID() const
{
    return internal_->uid;
}

void Nodlet::requestRename(const std::string& name)
{
    InstanceEvent event(InstanceEvent::Rename, internal_->uid);
    event.setLongText(name);
    postEvent(InstanceEvent::Rename, &event);
}

// Only queues the request: the name is still the old one when this returns, and changes when
// rename runs.
void Nodlet::setName(const std::string& name)
{
    requestRename(name);
}

void Nodlet::rename(const std::string& name)
{
    // The qualified call matters: a plain setName would reach the override above and queue another
    // rename instead of changing the name.
    NamedObject::setName(name);
    if (internal_->gui)
        internal_->gui->setTitle(name);
}

// Sync

void Nodlet::setSyncSource(SyncSource* source)
{
    SyncListener::setSyncSource(source);
}

SyncSource* Nodlet::getSyncSource() const
{
    return SyncListener::getSyncSource();
}

// Lifecycle

bool Nodlet::init(NodletContext* context, DSPInfo* dsp)
{
    // The order is fixed: the connectors are cut to the DSP settings, initialize may rely on the
    // buffers, and the parameters are applied last, to a module that is set up. An override that
    // skips this method has to store the settings with setDSPInfo, or dsp() dereferences null.
    setContext(context);
    dspInfo = dsp;
    allocateConnectors();
    initialize();
    parameterChanged(AllParameters, nullptr);
    return true;
}

bool Nodlet::resetDSPInfo(DSPInfo* dsp)
{
    // Copied because the pins are about to be rebuilt while the cables stay. Counts return by
    // position, as far as both lists reach: going from 4 inputs to 2 restores the first two and
    // drops the rest. They are written directly, so connectionStateChanged is not called for them.
    std::vector<PinInfo> oldInputs = inputPins_;
    std::vector<PinInfo> oldOutputs = outputPins_;
    freeBuffers();
    dspInfo = dsp;
    allocateConnectors();
    for (size_t i = 0; i < oldInputs.size() && i < inputPins_.size(); ++i)
        inputPins_[i].connections = oldInputs[i].connections;
    for (size_t i = 0; i < oldOutputs.size() && i < outputPins_.size(); ++i)
        outputPins_[i].connections = oldOutputs[i].connections;
    dspInfoChanged();
    return true;
}

void Nodlet::stop()
{
    clearTypedBuffers(Outputs, kAllSignalTypes);
}

void Nodlet::postLoad()
{
    run_->settleMode();
}

void Nodlet::setProcessingMode(int32_t mode, bool notify)
{
    // A held mode stays as it is (its hold tells why).
    if (Parameter* held = getParameter(ParamMode); held && held->isValueHeld()) {
        // Only the parameter is offered the new value; requestedMode and the run state stay
        // untouched, so the module goes on in its present mode.
        setParameterInt(held, mode);
        return;
    }
    // The mode is stored before modeRequested counts the request, so a block that sees the request
    // also finds the mode. The exchange also ends the loop through parameterChanged: when setting
    // the parameter below leads back here with the same mode, changed is false and nothing is
    // requested or posted twice.
    const bool changed = mode != requestedMode.exchange(mode, std::memory_order_relaxed);
    if (changed)
        run_->modeRequested();
    Parameter* p = getParameter(ParamMode);
    // Null once pruned from a module without FlagModeAndFades; the mode itself still works there.
    if (p) {
        setParameterInt(p, mode);
        if (notify)
            fireParameterUpdate(p, true);
    }
    if (changed) {
        postEvent(InstanceEvent::Redraw);
        notifyGraphChanged();
    }
}

// Geometry

NodletRect Nodlet::getGeometry(size_t index)
{
    return internal_->geometry.body(index);
}

void Nodlet::setGeometry(const NodletRect& rect, size_t index)
{
    internal_->geometry.setBody(rect, index);
}

void Nodlet::addGeometry(const NodletRect& rect)
{
    internal_->geometry.addBody(rect);
}

const std::vector<NodletRect>& Nodlet::getGeometries()
{
    return internal_->geometry.bodies();
}

void Nodlet::setGeometries(const std::vector<NodletRect>& rects)
{
    internal_->geometry.setBodies(rects);
}

// Window

ContainedGUI* Nodlet::createGUI(WindowHandle* parent)
{
    return GUIContainer::createPanel(this, parent);
}

NodletGUI* Nodlet::getGUI()
{
    return internal_->gui;
}

void Nodlet::showGUI(WindowHandle* parent)
{
    // Only the generic kind gets a window made here. The other kinds show one only if setWindow
    // supplied it. Creation and idle registration happen together, so hiding and showing again
    // does not register the window twice.
    if (internal_->guiType == GUIGeneric && !internal_->gui) {
        internal_->gui = GUIContainer::create(this, internal_->geometry.window(), parent);
        if (internal_->gui)
            if (NodletContext* context = getContext())
                context->addGuiIdleListener(internal_->gui);
    }
    if (internal_->gui)
        internal_->gui->show(true);
}

void Nodlet::hideGUI()
{
    if (internal_->gui)
        internal_->gui->show(false);
}

void Nodlet::closeGUI()
{
    // "Open UI" goes back to off even if no window exists, so the switch does not stay on for a
    // closed one. The parameter may have been pruned, hence the test.
    if (Parameter* p = getParameter(ParamOpenUI)) {
        setParameterBool(p, false);
        fireParameterUpdate(p, false);
    }
    if (internal_->gui) {
        // The idle list must not tick a deleted window.
        if (NodletContext* context = getContext())
            context->removeGuiIdleListener(internal_->gui);
        delete internal_->gui;
        // Null tells refreshWindow and rename that there is nothing to update, and lets showGUI
        // build a new window later.
        internal_->gui = nullptr;
    }
}

// Save and load steps

namespace {
constexpr const char* kBodyColourKey = "CustomBodyColour";
} // namespace

void Nodlet::clearCustomBodyColour()
{
    // Both places are cleared, because a text that takeCustomBodyColour could not read may still
    // sit in the map and would be saved again.
    internal_->bodyColour.clear();
    internal_->properties.erase(kBodyColourKey);
}

void Nodlet::storeCustomBodyColour()
{
    // Without a colour the entry is left alone, not erased: it may hold the unreadable text kept
    // from loading.
    if (internal_->bodyColour.isSet())
        internal_->properties[kBodyColourKey] = internal_->bodyColour.toText();
}

// Moves the colour from the property map into bodyColour. An empty text is removed without being
// parsed and leaves the body's colour as it was; a readable one is applied and removed.
void Nodlet::takeCustomBodyColour()
{
    auto it = internal_->properties.find(kBodyColourKey);
    if (it == internal_->properties.end())
        return;
    // A text that is no colour stays as read, so that the next save writes
    // it back; the body keeps its usual colour meanwhile.
    if (!it->second.empty() && !internal_->bodyColour.fromText(it->second)) {
        Log::error("%s: CustomBodyColour \"%s\" is not a colour, kept as read", getName().c_str(),
                   it->second.c_str());
        return;
    }
    internal_->properties.erase(it);
}

void Nodlet::prepareSave()
{
    // The colour goes into the map first, so preSave and the preset step already find it among the
    // properties.
    storeCustomBodyColour();
    preSave();
    preparePresetsForSave();
}

void Nodlet::finishLoad()
{
    // Taken out first, so that postLoad and the preset hooks no longer meet a readable colour as
    // an ordinary property.
    takeCustomBodyColour();
    postLoad();
    presetsLoaded();
}

// Properties

void Nodlet::setProperty(const std::string& key, const std::string& value)
{
    internal_->properties[key] = value;
}

std::string Nodlet::getProperty(const std::string& key)
{
    // Reading a missing key creates it: afterwards hasProperty answers true and getPropertyKeys
    // lists it. Ask hasProperty first where that matters.
    return internal_->properties[key];
}

bool Nodlet::hasProperty(const std::string& key)
{
    return internal_->properties.count(key) != 0;
}

std::vector<std::string> Nodlet::getPropertyKeys()
{
    // A copy in key order, so the caller may add or remove properties while walking it.
    std::vector<std::string> keys;
    keys.reserve(internal_->properties.size());
    for (const auto& [k, v] : internal_->properties)
        keys.push_back(k);
    return keys;
}

// Built-in parameters and the set-through-the-module family

void Nodlet::createBuiltinParameters()
{
    auto* mode = new Parameter(this, ParamMode, "Mode", 0.0, 0.0, 2.0, 1.0, 3, true, "", 0,
                               Parameter::CurveLinear);
    addParameter(mode);
    // The position of each choice is its value, so the order must match the Mode enum: 0
    // processes, 1 mutes, 2 bypasses.
    mode->addChoices({"Processing", "Mute", "Bypass"});

    auto* randomizeParam = new Parameter(this, ParamRandomize, "Randomize", false, 6, true);
    addParameter(randomizeParam);
    auto* mutateParam = new Parameter(this, ParamMutate, "Mutate", false, 6, true);
    addParameter(mutateParam);

    // Starts with the empty range 0 to 0, as a new module has no presets yet.
    auto* preset = new Parameter(this, ParamPresetNumber, "Preset Number", 0.0, 0.0, 0.0, 1.0, 3,
                                 true, "", 0,
                                 presetUsesIntegerScaling() ? Parameter::CurveIntegerSteps
                                                            : Parameter::CurveLinear);
    addParameter(preset);
    preset->setProperty("isDynamicChoice", "1");

    auto* sync = new Parameter(this, ParamSyncSource, "Sync Source", 0.0, 0.0, 0.0, 1.0, 0, false,
                               "", 0, Parameter::CurveLinear);
    addParameter(sync);
    auto* fades = new Parameter(this, ParamUseFades, "Use fades", true, 2, false);
    addParameter(fades);
    auto* openUI = new Parameter(this, ParamOpenUI, "Open UI", false, 2, true);
    addParameter(openUI);
    auto* columns = new Parameter(this, ParamNumColumns, "Num Columns", 1.0, 0.0, 0.0, 1.0, 0,
                                  false, "", 0, Parameter::CurveLinear);
    addParameter(columns);

    // Being unsaveable also keeps these four from marking the patch as modified in
    // parameterChanged.
    for (Parameter* p : {randomizeParam, mutateParam, sync, openUI})
        p->setSaveable(false);
    for (Parameter* p : {randomizeParam, mutateParam, openUI})
        p->setTrigger(true);
    columns->setValue(1);
}

// Cannot run in the constructor: the subclass constructors declare their flags and window kind
// after the base has been built. It therefore waits for the first list request and repeats on each
// later one.
void Nodlet::pruneBuiltinParameters()
{
    // The parameter is deleted for good, so later lookups of its id have to cope with null, as
    // setProcessingMode and closeGUI do.
    auto drop = [this](int id) { delete removeParameter(id); };
    if (!hasFlags(FlagModeAndFades)) {
        drop(ParamMode);
        drop(ParamUseFades);
    }
    if (!hasFlags(FlagRandomize)) {
        drop(ParamRandomize);
        drop(ParamMutate);
    }
    if (!hasFlags(FlagPresets))
        drop(ParamPresetNumber);
    // keepOpenUIParameter sets windowParameterFlag for modules that want the switch without having
    // a window.
    if (internal_->guiType == GUINone && !internal_->windowParameterFlag)
        drop(ParamOpenUI);
}

void Nodlet::getVisibleParameters(std::vector<Parameter*>& out) const
{
    // The first list request removes what the module does not offer.
    const_cast<Nodlet*>(this)->pruneBuiltinParameters();
    // Listed only after pruning; the other way round the caller would receive pointers to
    // parameters that are then deleted.
    ParameterSource::getVisibleParameters(out);
}

void Nodlet::getRemoteParameters(std::vector<Parameter*>& out) const
{
    const_cast<Nodlet*>(this)->pruneBuiltinParameters();
    ParameterSource::getRemoteParameters(out);
}

void Nodlet::refreshWindow(int id)
{
    if (internal_->gui)
        internal_->gui->parameterChanged(id);
}

// Pattern of the whole setter family: ParameterSource makes the change, and only if it reports
// success is the window told which id to redraw. A refused change returns false and leaves the
// window alone.
bool Nodlet::setParameterValue(int id, const std::string& text)
{
    if (!ParameterSource::setParameterValue(id, text))
        return false;
    refreshWindow(id);
    return true;
}

bool Nodlet::setParameterFloat(Parameter* p, float value)
{
    if (!ParameterSource::setParameterFloat(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterInt(Parameter* p, int value)
{
    if (!ParameterSource::setParameterInt(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterString(Parameter* p, const std::string& value)
{
    if (!ParameterSource::setParameterString(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterBool(Parameter* p, bool value)
{
    if (!ParameterSource::setParameterBool(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::copyParameterFrom(Parameter* p, Parameter* source)
{
    if (!ParameterSource::copyParameterFrom(p, source))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterDouble(Parameter* p, double value)
{
    if (!ParameterSource::setParameterDouble(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterDoubleAlt1(Parameter* p, double value, int steps)
{
    if (!ParameterSource::setParameterDoubleAlt1(p, value, steps))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterDoubleAlt2(Parameter* p, double value, int steps)
{
    if (!ParameterSource::setParameterDoubleAlt2(p, value, steps))
        return false;
    refreshWindow(p->getId());
    return true;
}

// The base reports no result here, so the window is refreshed whether or not the state differed.
void Nodlet::setParameterState(Parameter* p, bool state)
{
    if (!p)
        return;
    ParameterSource::setParameterState(p, state);
    refreshWindow(p->getId());
}

void Nodlet::refreshParameterRange(Parameter* p)
{
    if (!p)
        return;
    ParameterSource::refreshParameterRange(p);
    // The window learns of this through a queued command instead of refreshWindow, with the id as
    // decimal text: "-5" for "Preset Number".
    InstanceEvent event(InstanceEvent::ModuleCommand, internal_->uid);
    event.setText("UI_CONTAINED_choice_reset");
    event.setText2(std::to_string(p->getId()));
    postEvent(InstanceEvent::ModuleCommand, &event);
}

void Nodlet::parameterChanged(int id, Parameter* p)
{
    // Used by init, with a null parameter. Only "Use fades" is read back here; the mode, presets
    // and triggers are not acted on, and no Modified event is posted.
    if (id == AllParameters) {
        if (Parameter* fades = getParameter(ParamUseFades)) {
            // Starts from the present setting, so it survives if getValue writes nothing.
            bool on = useFades;
            fades->getValue(on);
            useFades = on;
        }
        return;
    }
    if (!p)
        return;
    switch (id) {
    case ParamMode: {
        int mode = 0;
        p->getValue(mode);
        // notify is false because this already answers a change of the parameter.
        setProcessingMode(mode, false);
        break;
    }
    case ParamRandomize:
    case ParamMutate: {
        bool on = false;
        p->getValue(on);
        if (on) {
            if (id == ParamRandomize)
                randomize();
            else
                mutate();
            // Resets the trigger so that it can fire again. The change to false comes back through
            // this case with on false and does nothing, which ends the recursion.
            setParameterBool(p, false);
        }
        break;
    }
    case ParamPresetNumber: {
        int index = 0;
        p->getValue(index);
        recallPreset(index);
        break;
    }
    case ParamUseFades: {
        bool on = useFades;
        p->getValue(on);
        useFades = on;
        break;
    }
    case ParamOpenUI: {
        bool on = false;
        p->getValue(on);
        // Posted instead of opening the window here, since this may run on any thread while
        // windows belong to the GUI thread.
        InstanceEvent event(on ? InstanceEvent::ShowWindow : InstanceEvent::HideWindow, internal_->uid);
        postEvent(event.kind, &event);
        break;
    }
    default:
        break;
    }
    // A held value refused the change (a stand-in keeps what the patch
    // saved): nothing a save would write is different. A change made while
    // the patch processes (a modulator moving the value) is the patch
    // playing, not an edit.
    if (p->isSaveable() && !p->isValueHeld() && !ProcessingPass::active())
        postEvent(InstanceEvent::Modified);
}

namespace {

// Randomize and mutate leave built-in, text, kind-8 and locked parameters alone.
bool randomizable(const Parameter* p)
{
    return p->getId() >= 0 && p->getGUIKind() != 8 && p->getType() != Parameter::StringType &&
           !p->isLockedForRandom();
}

} // namespace

void Nodlet::randomize()
{
    std::vector<Parameter*> all;
    getParameters(all);
    for (Parameter* p : all) {
        if (!randomizable(p))
            continue;
        // 2147483647 is RAND_MAX in glibc, so x runs from 0 to 1 with both ends included.
        // denormalize then turns that fraction into a value of the parameter.
        double x = static_cast<double>(std::rand()) / 2147483647.0;
        double value = 0.0;
        p->denormalize(value, x);
        setParameterDouble(p, value);
        fireParameterUpdate(p, true);
    }
}

void Nodlet::mutate()
{
    std::vector<Parameter*> all;
    getParameters(all);
    for (Parameter* p : all) {
        if (!randomizable(p))
            continue;
        double v = 0.0;
        p->getValue(v);
        // A random factor from -1 to 1. Multiplying by 2.0 first makes the product a double, as
        // doubling the int could overflow.
        double d = 2.0 * std::rand() / 2147483647.0 - 1.0;
        // The step scales with the user range or, with the switch off, with the value itself. For
        // a range of 0 to 10, value 4, mutation factor 0.1 and d = 0.5, the result is 4.5 over the
        // range and 4.2 otherwise. With the switch off, a value of 0 never moves.
        double span = useMutateOverRange() ? p->getUserMax() - p->getUserMin() : v;
        double next = p->getMutationFactor() * span * d + v;
        // Keeps the result in the user range: 9.8 plus a step of 1 becomes 10 when the maximum is
        // 10.
        if (next < p->getUserMin())
            next = p->getUserMin();
        if (next > p->getUserMax())
            next = p->getUserMax();
        setParameterDouble(p, next);
        fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
