#pragma once
#include "model/context/InstanceEvent.h"
#include "model/context/GUIContainer.h"
#include "model/events/SysExMessage.h"
#include "model/module/InputConnection.h"
#include "model/module/Link.h"
#include "model/module/look/BodyColour.h"
#include "model/module/look/NodletGeometry.h"
#include "model/module/look/NodletRect.h"
#include "model/module/NodletInternal.h"
#include "model/module/NodletRun.h"
#include "model/module/osc/OSCCallback.h"
#include "model/parameters/ParameterSource.h"
#include "model/module/PinInfo.h"
#include "model/module/PinMeter.h"
#include "model/module/PortSet.h"
#include "model/presets/PresetList.h"
#include "model/module/Sample.h"
#include "model/sync/SyncListener.h"
#include "util/ModuleHeap.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {

class DSPInfo;
class NodletContext;
class NodletGroup;
class Parameter;

// Signal types that exist in this build: discrete only with 64-bit samples.
#ifdef NODLET_DISCRETE
constexpr int kSignalTypeCount = 5;
#else
constexpr int kSignalTypeCount = 4;
#endif
// clearTypedBuffers' type meaning "every type" (5, or 4 without discrete).
constexpr int32_t kAllSignalTypes = kSignalTypeCount;

// Writes a new module UID ("UID_" and a decimal number from a process-wide
// counter that starts at the seconds since 1 January 1970 local time and
// skips UIDs of live modules). Any thread.
void makeUID(std::string& out);
// Starts the UID counter at `first` in place of the clock, before the first
// UID is made: runs that must repeat exactly (fuzzing) do not follow the time.
void startUIDCounterAt(int64_t first);
// The live module registered under the UID, or null. Any thread (the OSC
// receiver asks); the registry has its own lock. The pointer is only safe
// to use on the GUI thread, where modules are destroyed.
class Nodlet;
Nodlet* findNodletByUID(const std::string& uid);
// Appends the UIDs of every live module in UID order (the OSC server
// registers their commands again with it). Any thread.
void getAllNodletUIDs(std::vector<std::string>& out);

// The base of every processing module: identity and UID registry, typed
// connectors and buffers, capability flags, built-in parameters, lifecycle,
// geometry, the module window, the processing mode and the sync listener.
//
// Threads: modules are built, linked, renamed and destroyed on the GUI
// thread (under the instance's graph lock while processing runs); the engine
// reads pins, buffers and input connections on processing threads.
// Parameter setters and parameterChanged run on whichever thread changed a
// parameter. The base takes no lock of its own except the UID registry's.
class Nodlet : public SyncListener, public ParameterSource, public OSCCallback {
public:
    NODLET_IN_MODULE_HEAP

    // Capability flags (hasFlags).
    enum Flags : int32_t {
        FlagSyncSource = 1,
        FlagSyncable = 2,
        FlagDefault4 = 4,
        FlagModeAndFades = 8,
        FlagRandomize = 16,
        FlagPresets = 32,
        FlagOffline = 64,
        FlagStepByStep = 128,
        DefaultFlags = 124,
    };
    // Built-in parameter ids; -1 means "all" in parameterChanged.
    enum BuiltinId : int32_t {
        AllParameters = -1,
        ParamMode = -2,
        ParamRandomize = -3,
        ParamMutate = -4,
        ParamPresetNumber = -5,
        ParamSyncSource = -6,
        ParamUseFades = -7,
        ParamOpenUI = -8,
        ParamNumColumns = -9,
    };
    enum Mode : int32_t { ModeProcess = 0, ModeMute = 1, ModeBypass = 2 };
    enum Direction : int32_t { Inputs = 0, Outputs = 1 };
    enum ConnectionOp : int32_t { Connect = 0, Disconnect = 1 };
    enum GUIType : int32_t { GUIGeneric = 0, GUIOwn = 1, GUINone = 2 };

    Nodlet();
    ~Nodlet() override;
    Nodlet(const Nodlet&) = delete;
    Nodlet& operator=(const Nodlet&) = delete;

    // Sync (SyncListener)
    void setSyncSource(SyncSource* source) override;
    SyncSource* getSyncSource() const override;

    // Framework hooks
    virtual void preSave() {}
    virtual void postLoad();
    virtual void savePresetExtras() {}
    virtual void loadPresetExtras() {}
    // What the patch reader saved for a parameter the module does not have
    // yet: attribute is "value" (the value text), "userMin", "userMax",
    // "lockedForRandom" or "mutationFactor", text as the patch holds it. A
    // plug-in host keeps it until its plug-in has made its parameters; by
    // default it is not kept.
    virtual void keepLateParameter(int32_t id, const char* attribute, const std::string& text)
    {
        (void)id;
        (void)attribute;
        (void)text;
    }
    // Presets (NodletPresets.cpp). Main thread, or the thread that changed
    // "Preset Number"; the list has no lock of its own. Indexes at or past
    // the end make an operation do nothing.
    // Writes the module's state into the current preset unless it is none
    // or read-only.
    virtual void storeCurrentPreset();
    // Stores the current preset (unless the applying-order flag is set),
    // applies the preset's values and makes it current; its properties
    // replace the module's. Negative or too large: nothing.
    virtual void recallPreset(int32_t index);
    virtual void dspInfoChanged() {}
    virtual void nameConnectors() {}

    // The module's block computation from its input buffers into its output
    // buffers. Processing thread.
    virtual void process() = 0;

    virtual void setParentGroup(NodletGroup* group) { internal_->parentGroup = group; }
    NodletGroup* getParentGroup() const { return internal_->parentGroup; }

    // The panel the module window hosts; the base makes the generic panel.
    virtual ContainedGUI* createGUI(WindowHandle* parent);

    // Queues a rename for the GUI thread (instance event 9). Any thread.
    virtual void requestRename(const std::string& name);
    // Renames now: tells the name-change listeners and retitles the window.
    // GUI thread.
    virtual void rename(const std::string& name);
    // Renaming through the name interface queues it like requestRename.
    void setName(const std::string& name) override;

    // Re-registers the module under the new UID. GUI thread.
    virtual void setUID(const std::string& uid);
    std::string getUID() const override;
    Nodlet* asNodlet() override { return this; }
    // Sets the instance name without a rename event (creation, loading).
    void setInstanceName(const std::string& name) { assignName(name); }
    const std::string& uidRef() const { return internal_->uid; }

    // Direction 1: outputs, anything else: inputs (the lists themselves).
    virtual std::vector<PinInfo>& getConnectors(int32_t direction);
    // Appends copies of the pins of one type (direction 0 or 1 only).
    virtual void getConnectorsOfType(int32_t direction, int32_t type, std::vector<PinInfo>& out);

    // Body rectangles on the canvas. GUI thread.
    virtual NodletRect getGeometry(size_t index);
    virtual void setGeometry(const NodletRect& rect, size_t index);
    virtual void addGeometry(const NodletRect& rect);
    virtual const std::vector<NodletRect>& getGeometries();
    virtual void setGeometries(const std::vector<NodletRect>& rects);

    virtual int32_t getGUIType() { return internal_->guiType; }
    virtual void setGUIGeometry(const NodletRect& rect) { internal_->geometry.setWindow(rect); }
    virtual NodletRect getGUIGeometry() { return internal_->geometry.window(); }

    // The patch writer's and reader's steps around a module. GUI thread.
    virtual void prepareSave();
    virtual void finishLoad();

    virtual void acquire() {}
    virtual void release() {}
    // A module taken out of the patch but freed later (NodletContext::
    // freeRemoved): it leaves the link pool and gives up its UID now, so a
    // module built meanwhile may take both; its destructor then leaves
    // neither again. A group does the same for its members and forgets its
    // links. GUI thread.
    virtual void leaveRegistries();
    bool hasLeftRegistries() const;
    virtual void start() {}
    // Processing ends: clears every output buffer.
    virtual void stop();
    virtual bool isEnabled() { return enabled.load(std::memory_order_acquire); }
    // Tells the context's graph when the value changes.
    virtual void setEnabled(bool on);

    // 0 process, 1 mute, 2 bypass. A change restarts the engine's cross-fade
    // from the mode applied last and posts a canvas redraw.
    virtual void setProcessingMode(int32_t mode, bool notify);
    int32_t getProcessingMode() const { return requestedMode.load(std::memory_order_relaxed); }

    // Evaluation (the engine's run state does the work)
    // The engine's per-block state of this module: claim, stamps, fades,
    // meters and worker ownership (engine/NodletRunState.h).
    NodletRun& run() const { return *run_; }

    // One full evaluation for the block stamp: gathers inputs, runs the
    // processing mode (process, mute or bypass, with fades), updates the
    // meters, records the stamp. Processing thread; does nothing while the
    // module is busy.
    void evaluateForStamp(uint64_t stamp) { run_->evaluateForStamp(stamp); }
    // Evaluates when due, then hands out the buffer of one sample output.
    void getSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out)
    {
        run_->getSampleOutput(pin, stamp, out);
    }
    // The combined family: evaluates when due and hands out the outputs of
    // one pin of any type except discrete. Processing thread.
    void evaluate(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                  std::vector<MIDIEvent>& midi, float** magnitude, float** frequency)
    {
        run_->evaluate(pin, stamp, sample, midi, magnitude, frequency);
    }
    // Pulls and combines the inputs for the stamp without processing.
    // Processing thread (clock ticks, groups); nothing when disabled, done or busy.
    void gatherInputs(uint64_t stamp, bool resetFirst) { run_->gatherInputs(stamp, resetFirst); }
    // gatherInputs through the producers' combined reads.
    void gatherInputsCombined(uint64_t stamp) { run_->gatherInputsCombined(stamp); }
    // Step-by-step evaluation: evaluates for the step stamp when due and
    // hands out the pin's per-step value or appends its events. Runs wholly
    // on the thread of the run; no fades, meters or waits.
    void evaluateSample(const PinInfo& pin, uint64_t stamp, Sample& value,
                        std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                        , std::vector<DiscreteEvent>& discrete
#endif
    )
    {
#ifdef NODLET_DISCRETE
        run_->evaluateSample(pin, stamp, value, midi, discrete);
#else
        run_->evaluateSample(pin, stamp, value, midi);
#endif
    }
    // DSP worker assignment (DSPWorkerThreadPool, GUI thread while no block
    // runs): a worker-owned module is evaluated only by its worker.
    void setThreaded(bool threaded) { run_->setThreaded(threaded); }
    bool isWorkerOwned() const { return run_->isWorkerOwned(); }
    int32_t getWorkerIndex() const { return run_->workerIndex(); }
    void setWorkerIndex(int32_t index) { run_->setWorkerIndex(index); }
    // Fade of the current mode change: direction true fades in, false out.
    void fadeOutputs(int32_t type, bool fadeIn) { run_->fadeOutputs(type, fadeIn); }
    void addFadedBypass(int32_t type, bool fadeIn) { run_->addFadedBypass(type, fadeIn); }

    // The bypass copy of one type (kAllSignalTypes: every type): outputs
    // cleared, then inputs copied for every through channel.
    void clearBuffers(int32_t type);
    void bypassCopy() { clearBuffers(kAllSignalTypes); }

    // Outgoing data waiting in the module (the MIDI device asks its
    // producers); the base has none and leaves count alone.
    virtual const void* getPendingEvents(uint64_t& count)
    {
        (void)count;
        return nullptr;
    }
    // The system exclusive messages the module made in this block, which a
    // MIDI device output fed by it sends; most modules make none. The module
    // rewrites them in its process(); read them after it ran. Emptied with
    // the MIDI outputs (mute, bypass, stop).
    const std::vector<SysExMessage>& getSysExMessages() const { return sysExMessages; }

#ifdef NODLET_DISCRETE
    // Merges the discrete inputs of this block into time-ordered groups
    // (engine/DiscreteEventGroup.h). Called from process.
    void collectDiscreteInputs();
    const std::vector<DiscreteEvent>& getCollectedDiscreteInputs() const
    {
        return discrete_.extra().collected;
    }
    const std::vector<DiscreteEventGroup>& getDiscreteEventGroups() const { return discrete_.extra().groups; }
#endif
    bool isMonitoring() const { return monitoring; }
    // The mode changes cross-fade ("Use fades").
    bool usesFades() const { return useFades; }
    void setMonitoring(bool on) { monitoring = on; }
    const PinMeter& getSampleInputMeter(size_t i) const { return run_->inputMeter(i); }
    const PinMeter& getSampleOutputMeter(size_t i) const { return run_->outputMeter(i); }

    virtual void beginSampleRun() {}
    virtual void processSample() {}
    virtual void endSampleRun() {}

    // Stores context and DSP settings, builds connectors and buffers, calls
    // initialize, then applies every parameter (parameterChanged(-1)).
    virtual bool init(NodletContext* context, DSPInfo* dsp);
    virtual void offlineChanged() {}
    virtual void preDSPInfoChanged() {}
    // Rebuilds pins and buffers for new settings, keeping connection counts.
    virtual bool resetDSPInfo(DSPInfo* dsp);
    virtual void initialize() {}

    // The module window. GUI thread; harmless without a window.
    virtual NodletGUI* getGUI();
    virtual void showGUI(WindowHandle* parent);
    virtual void hideGUI();
    virtual void closeGUI();
    GUIContainer* getWindow() const { return internal_->gui; }

    // True when every bit of mask is set in the capability flags.
    virtual bool hasFlags(int32_t mask) { return (internal_->capabilityFlags & mask) == mask; }
    int32_t getFlags() const { return internal_->capabilityFlags; }

    // Properties
    virtual void setProperty(const std::string& key, const std::string& value);
    // A missing key is inserted with an empty value.
    virtual std::string getProperty(const std::string& key);
    virtual bool hasProperty(const std::string& key);
    virtual std::vector<std::string> getPropertyKeys();
    void removeProperty(const std::string& key) { internal_->properties.erase(key); }
    // The module's own map, whatever the calls above are forwarded to: a
    // wrapper keeps its own data (its custom colour) here while its
    // property calls reach the module it wraps.
    const std::map<std::string, std::string>& getOwnProperties() const { return internal_->properties; }
    void setOwnProperty(const std::string& key, const std::string& value) { internal_->properties[key] = value; }

    // Parameters set through the module (window step included)
    bool setParameterValue(int id, const std::string& text) override;
    bool setParameterFloat(Parameter* p, float value) override;
    bool setParameterInt(Parameter* p, int value) override;
    bool setParameterString(Parameter* p, const std::string& value) override;
    bool setParameterBool(Parameter* p, bool value) override;
    bool copyParameterFrom(Parameter* p, Parameter* source) override;
    bool setParameterDouble(Parameter* p, double value) override;
    bool setParameterDoubleAlt1(Parameter* p, double value, int steps) override;
    bool setParameterDoubleAlt2(Parameter* p, double value, int steps) override;
    void setParameterState(Parameter* p, bool state) override;
    void refreshParameterRange(Parameter* p) override;
    virtual void randomize();
    virtual void mutate();
    // The base reaction to changed built-in parameters; -1 means all.
    void parameterChanged(int id, Parameter* p) override;
    // Hook of connection counting: count 0 -> 1 (false) or back to 0 (true).
    virtual void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
    {
        (void)direction;
        (void)channel;
        (void)disconnected;
    }
    // Both first drop the built-in parameters the module does not offer.
    void getVisibleParameters(std::vector<Parameter*>& out) const override;
    void getRemoteParameters(std::vector<Parameter*>& out) const override;

    // storeCurrentPreset, then savePresetExtras (before presets are written).
    virtual void preparePresetsForSave();
    // loadPresetExtras (after presets were read).
    virtual void presetsLoaded();
    // Appends every preset name in list order.
    virtual void getPresetNames(std::vector<std::string>& out) const;
    // Appends a preset capturing the current state (the first one also the
    // properties, after the save preparation when captureState); answers the
    // new count. The current preset does not change.
    virtual int32_t addPreset(bool readOnly, bool captureState);
    // Default ranges, values and mutation, unlocked; the set marks stay.
    virtual void resetPresetToDefaults(uint32_t index);
    // From a read-only source the target gets the module's current state.
    virtual void copyPreset(uint32_t source, uint32_t target);
    // Answers the count afterwards. Deleting the current preset recalls the
    // one now at its place (or the new last); the last one hides "Preset
    // Number".
    virtual uint32_t deletePreset(uint32_t index);
    virtual void renamePreset(uint32_t index, const std::string& name);
    // order: every old index once, in the new order (anything else is
    // refused); readOnly: new flags by old index.
    virtual void reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly);
    virtual const std::vector<std::unique_ptr<Preset>>& getPresets() const { return internal_->presets.items; }
    virtual int32_t getCurrentPresetIndex() const { return internal_->presets.current; }
    // Changes an existing stored value only (presets reader).
    virtual void setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text,
                                bool locked, double userMin, double userMax, double mutationFactor);
    virtual void applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin, double userMax,
                                                      double mutationFactor);
    virtual void setPresetProperty(uint32_t index, const std::string& key, const std::string& value);
    // Drops every preset and choice; "Preset Number" keeps its visibility.
    virtual void clearPresets();

    // Commands and OSC methods (NodletCommands.cpp).
    // Main thread: "UI_" commands go to the window without the prefix, the
    // argument as a std::string* (the window's answer is returned); "QXN_"
    // commands run here; false for everything but window commands.
    virtual bool executeCommand(const std::string& command, const std::string& argument);
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    // OSC receive thread: queues the command of a base method, or changes a
    // parameter's user range at once.
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;
    // Reports every parameter by OSC. Any thread.
    virtual void sendParametersOSC();
    // Posts instance event 12 with the module's UID. A command or argument
    // that does not fit its field (255 bytes) is refused with a log line,
    // never cut. Any thread.
    bool queueCommand(const std::string& command, const std::string& argument);
    virtual int32_t optionalQuery() { return 0; }
    // Configuration broadcast when an application setting changes.
    virtual void configChanged(const std::string& key, const std::string& value)
    {
        (void)key;
        (void)value;
    }

    // Connectors and buffers
    // Sets the counts of one signal type (type codes: 0 sample, 1 MIDI,
    // 2 magnitude, 3 frequency, 4 discrete). Module constructors and groups.
    void setChannels(int32_t type, uint32_t inputs, uint32_t outputs);
    uint32_t getNumInputs(int32_t type) const;
    uint32_t getNumOutputs(int32_t type) const;
    uint32_t getNumThrough(int32_t type) const;

    // Rebuilds pins and buffers from the channel counts. Buffers must be free.
    void allocateConnectors();
    // Frees every typed buffer and per-connector array; counts stay.
    void freeBuffers();
    // Zeroes or empties the buffers of one direction and one type (5: all).
    void clearTypedBuffers(int32_t direction, int32_t type);
    // Records or forgets an incoming cable; marks the patch modified.
    // GUI thread under the graph lock.
    void addInputConnection(Nodlet* producer, const Link& link);
    void removeInputConnection(const Link& link);
    // Points every input without a cable at silence again (a walk compiled
    // before its last cable went may have pointed it at the producer since).
    // Under the graph lock.
    void silenceUnconnectedInputs();
    const std::vector<InputConnection*>& getInputConnections() const { return inputConnections; }
    // Counts a connect (0) or disconnect (1) on one connector.
    void channelConnectionOperation(int32_t direction, int32_t channel, int32_t operation);

    // Drivers outside a patch (the module test bench): point sample input i
    // at a caller-owned block of bufferSize samples (null: the silent block
    // again), reach the per-step values, and set the stamp that process and
    // processSample see. Not for use while the engine evaluates the module.
    void setSampleInputPointer(size_t i, Sample* block);
    std::vector<Sample>& getStepInputs() { return samples_.extra().inStep; }
    std::vector<Sample>& getStepOutputs() { return samples_.extra().outStep; }
    void setCurrentStamp(uint64_t stamp) { currentStamp = stamp; }
    uint64_t getCurrentStamp() const { return currentStamp; }

    void clearCustomBodyColour();
    // The colour's halves of the save and load steps: store it as
    // "CustomBodyColour" in the own map; take it back from there (the entry
    // is removed; a text that is no colour is kept as read and logged).
    void storeCustomBodyColour();
    void takeCustomBodyColour();
    bool hasCustomBodyColour() const { return internal_->bodyColour.isSet(); }
    void setCustomBodyColour(float r, float g, float b, float a) { internal_->bodyColour.set(r, g, b, a); }
    const float* getCustomBodyColour() const { return internal_->bodyColour.rgba(); }

    const std::string& getTypeId() const { return internal_->typeId; }
    const std::string& getInstanceName() const { return internal_->instanceName; }
    DSPInfo* getDSPInfo() const { return dspInfo; }

    // Buffers, read by the engine, groups and tests.
    Sample* getSampleInput(size_t i) const { return samples_.in(i); }
    Sample* getSampleInputBuffer(size_t i) const { return samples_.own(i); }
    Sample* getSampleOutputBuffer(size_t i) const { return samples_.out(i); }
    std::vector<MIDIEvent>& getMIDIInputEvents(size_t i) { return midi_.in(i); }
    std::vector<MIDIEvent>& getMIDIOutputEvents(size_t i) { return midi_.out(i); }
    float* getMagnitudeInputFrame(size_t i, size_t frame) const { return magnitude_.in(i)[frame]; }
    float* getFrequencyInputFrame(size_t i, size_t frame) const { return frequency_.in(i)[frame]; }
#ifdef NODLET_DISCRETE
    std::vector<DiscreteEvent>& getDiscreteInputEvents(size_t i) { return discrete_.in(i); }
    std::vector<DiscreteEvent>& getDiscreteOutputEvents(size_t i) { return discrete_.out(i); }
    const DiscreteEvent& getLastDiscreteEvent(size_t i) const { return discrete_.extra().last[i]; }
#endif

    // Process-wide switches read by the first module constructed.
    static bool presetUsesIntegerScaling();
    static bool useMutateOverRange();

protected:
    // The window step of the set-through-the-module family.
    void refreshWindow(int id);
    // Stores every preset-kept parameter (ids 0 and up, -7, -2) with values.
    void storeStateInto(Preset& preset) const;
    // Sets "Preset Number" to index and fires it (which recalls the preset).
    void selectPreset(int32_t index);
    // Posts an instance event on the context; no-op without one.
    void postEvent(uint32_t kind, const InstanceEvent* event = nullptr);
    // Tells the context that the graph changed at this module.
    void notifyGraphChanged();

    // The module's declaration in its constructor, chained: the type id and
    // the name new instances take, then the capability flags (whole, or bits
    // added to or removed from what the constructors before set), the kind
    // of window and what a compiled schedule may rely on:
    //     declare(kTypeId, "Clock").removeFlags(FlagRandomize).window(GUINone);
    class Declared {
    public:
        explicit Declared(Nodlet& owner) : owner_(owner) {}
        Declared& flags(int32_t value);
        Declared& addFlags(int32_t mask);
        Declared& removeFlags(int32_t mask);
        Declared& window(int32_t kind);
        // process() writes every sample of every sample output in every
        // block and never reads one back: a compiled schedule may lend it
        // blocks for its process() (its own buffers keep what it wrote
        // outside those runs, which it hands out while disabled).
        Declared& writesWholeBlocks(bool on = true);
        // A device whose block driver runs it and reads its inputs itself: a
        // compiled schedule runs what it reads, never the module, and lends
        // no block it reads.
        Declared& pulledByDriver(bool on = true);

    private:
        Nodlet& owner_;
    };
    Declared declare(std::string typeIdentifier, std::string name);
    // The same for a host or device whose capabilities are known once loaded.
    Declared changeCapabilities() { return Declared(*this); }
    // The switch alone, the graph not told (construction, loading).
    void switchEnabled(bool on) { enabled.store(on, std::memory_order_release); }
    // Overrides "Use fades" until the parameter changes again (a plug-in
    // host's relink switches fades off around its bypass).
    void setUseFades(bool on) { useFades = on; }
    std::vector<PinInfo>& inputPins() { return inputPins_; }
    const std::vector<PinInfo>& inputPins() const { return inputPins_; }
    std::vector<PinInfo>& outputPins() { return outputPins_; }
    const std::vector<PinInfo>& outputPins() const { return outputPins_; }
    // The system exclusive messages of this block, rewritten by process(),
    // which asks for them in every block it writes some: the walk empties
    // them with the MIDI outputs only once they were asked for.
    std::vector<SysExMessage>& sysExOutput()
    {
        sysExHeld = true;
        return sysExMessages;
    }
    // The part the block walk never reads (NodletInternal.h). GUI thread.
    NodletGeometry& bodyGeometry() { return internal_->geometry; }
    PresetList& presetList() { return internal_->presets; }
    const PresetList& presetList() const { return internal_->presets; }
    std::map<std::string, std::string>& ownPropertyMap() { return internal_->properties; }
    // Keeps "Open UI" though the module shows no window.
    void keepOpenUIParameter() { internal_->windowParameterFlag = true; }
    // Sets the window pointer, which the module then owns.
    void setWindow(GUIContainer* window) { internal_->gui = window; }
    // The DSP settings the module runs with; only after init.
    const DSPInfo& dsp() const { return *dspInfo; }
    // Stores them: init overrides that do not run the base's.
    void setDSPInfo(DSPInfo* settings) { dspInfo = settings; }

    // What the engine reads or writes for every module in every block,
    // kept together in one cache line: the settings, the switches, the
    // requested mode and the stamp, then the sample lanes process() reads and
    // writes (the port set starts with them; the inputs' own buffers follow
    // on the next line). A patch of hundreds of modules then touches two
    // lines of each per block instead of one per field; a module with event
    // pins one more, which holds the MIDI set's lanes. Nodlet.cpp checks the
    // offsets.
private:
    alignas(64) DSPInfo* dspInfo = nullptr;
    // Switched on the GUI thread while blocks read it (a plug-in's relink
    // switches the module off around the rebuild of its pins). The blocks
    // read the switch alone (enabledForBlocks): what it gates, the pins and
    // buffers, changes under the graph lock every block enters.
    std::atomic<bool> enabled{true};
    bool monitoring = false;
    bool eventPins = false;  // MIDI or discrete pins: emptied every block
    bool sysExHeld = false;  // sysExOutput() asked for since the MIDI outputs were emptied
    // The processing mode asked for: any thread stores it, then counts the
    // request on the run state (release); the block walk takes both at the
    // block start.
    std::atomic<int32_t> requestedMode{ModeProcess};
    uint64_t currentStamp = INT64_MAX;
    PortSet<SamplePorts> samples_{"sample"};

protected:
    // The connectors of each signal type and their buffers.
    PortSet<SamplePorts>& samplePorts() { return samples_; }
    const PortSet<SamplePorts>& samplePorts() const { return samples_; }
    PortSet<MIDIPorts>& midiPorts() { return midi_; }
    const PortSet<MIDIPorts>& midiPorts() const { return midi_; }
    PortSet<SpectralPorts>& magnitudePorts() { return magnitude_; }
    const PortSet<SpectralPorts>& magnitudePorts() const { return magnitude_; }
    PortSet<SpectralPorts>& frequencyPorts() { return frequency_; }
    const PortSet<SpectralPorts>& frequencyPorts() const { return frequency_; }
#ifdef NODLET_DISCRETE
    PortSet<DiscretePorts>& discretePorts() { return discrete_; }
    const PortSet<DiscretePorts>& discretePorts() const { return discrete_; }
#endif
    // The shape the port sets are cut to, from the DSP settings.
    PortShape portShape() const;

private:
    std::vector<InputConnection*> inputConnections;  // owned
    std::vector<SysExMessage> sysExMessages;  // this block's, kept by their module
    std::vector<PinInfo> inputPins_;

private:
    // The switch as a block reads it: a plain load (relaxed).
    bool enabledForBlocks() const { return enabled.load(std::memory_order_relaxed); }
    friend struct NodletRunState;
    PortSet<MIDIPorts> midi_{"midi"};
    PortSet<SpectralPorts> magnitude_{"magnitude"};
    PortSet<SpectralPorts> frequency_{"frequency"};
#ifdef NODLET_DISCRETE
    PortSet<DiscretePorts> discrete_{"discrete"};
#endif
    std::vector<PinInfo> outputPins_;
    bool useFades = true;
    // Calls f(type code, set) for each signal type's port set of self.
    template <typename Self, typename F>
    static void forEachPortSet(Self& self, F&& f)
    {
        f(SignalSample, self.samples_);
        f(SignalMIDI, self.midi_);
        f(SignalMagnitude, self.magnitude_);
        f(SignalFrequency, self.frequency_);
#ifdef NODLET_DISCRETE
        f(SignalDiscrete, self.discrete_);
#endif
    }
    std::unique_ptr<NodletRun> run_;
    std::unique_ptr<NodletInternal> internal_ = std::make_unique<NodletInternal>();
    void createBuiltinParameters();
    // Drops the built-in parameters the module does not offer, for good.
    void pruneBuiltinParameters();
    void resetInputToSilence(const PinInfo& pin);
    void zeroInputBuffer(const PinInfo& pin);
    void registerUID();
    void unregisterUID();
};

} // namespace tarvik
