#pragma once
#include "engine/services/CanvasLink.h"
#include "engine/workers/WorkUnit.h"
#include "hosts/au/AUWindow.h"
#include "hosts/common/HostTransport.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "model/parameters/Parameter.h"
#include "platform/au/PAUEventListener.h"
#include "platform/au/PAUSpeech.h"
#include "platform/au/PAUTypes.h"
#include "platform/au/PAUUnit.h"
#include "platform/bundle/PPlistNode.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {

class AUFormat;
class VirtualParameter;
class NodletInstance;
class ParameterUpdateCallback;
struct PAUComponent;

// The module that hosts one unit of the unit layer (effect, music device,
// music effect, panner, generator or MIDI processor): init opens the
// component, negotiates buses and stream formats, installs the render,
// transport and MIDI callbacks, initialises the unit and builds pins,
// parameters and the preset list; process renders it once per block; the
// unit's class info is its state in the patch.
//
// Threads: construction, init, destruction, the unit's events (delivered on
// the idle pass) and state on the GUI thread; process and the unit's
// callbacks on the processing thread; parameterChanged on the thread that
// fired the parameter (a "Preset Number" change off the GUI thread becomes
// a module command); the parameter tables are guarded by tablesLock_ (the
// processing side only tries it). The speech unit's work (voice, phoneme
// conversion, speaking) runs on the work-unit thread: processing only marks
// it and queues the module without waiting.
class NodletAU : public HostedPluginNodlet, public WorkUnit, public IOChangeRelinker {
public:
    static constexpr int32_t kOptionNotesOff = -10000;
    // A layout the enumeration could not settle.
    static constexpr int32_t kUnsettled = 99999;
    // Limits on what a unit reports; beyond them the rest is left out.
    static constexpr uint32_t kMaxBuses = 64;
    static constexpr uint32_t kMaxChannels = 256;
    static constexpr size_t kMaxParameters = 32768;
    static constexpr size_t kMaxPresets = 16384;
    static constexpr size_t kMaxMidiOutputs = 64;
    // MIDI events a unit may send per block and output (more are dropped).
    static constexpr size_t kMidiOutCapacity = 4096;
    static constexpr const char* kHostIdentifier = "com.tarvik.nodlet";
    static constexpr const char* kSetPresetCommand = "AU_SetPresetNumber";
    static constexpr const char* kSavePresetCommand = "AU_SavePreset";
    static constexpr const char* kImpulseSetCommand = "AU_SIR2ImpulseSet";
    // The impulse-response unit's impulse file: as a file URL and as a path.
    static constexpr uint32_t kPropertyImpulseFileURL = 164000;
    static constexpr uint32_t kPropertyImpulseFilePath = 164001;
    // The speech unit's own parameters.
    static constexpr int32_t kParamVoice = -10010;
    static constexpr int32_t kParamPhoneme = -10011;
    static constexpr int32_t kParamPhonemeDuration = -10012;
    static constexpr int32_t kParamSinglePhonemeMode = -10013;
    static constexpr int32_t kParamText = -10014;
    static constexpr int32_t kParamPhonemeText = -10015;
    static constexpr int32_t kParamDurationScale = -10016;
    static constexpr int32_t kParamOverridePitch = -10017;
    static constexpr int32_t kParamWordMode = -10018;

    NodletAU(const std::string& typeIdentifier, uint32_t type, uint32_t subType, uint32_t manufacturer,
             const std::string& name, int32_t infoInputs, int32_t infoOutputs, AUFormat* format);
    ~NodletAU() override;

    void process() override;
    void start() override;
    void stop() override;
    void parameterChanged(int id, Parameter* p) override;
    void preSave() override;
    void postLoad() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void formatValue(Parameter* p, std::string& out) override;
    // The speech unit's work: applies a new voice, converts "Text: " to
    // phonemes, splits the phoneme text into tune lines and speaks the
    // pending note. Work-unit thread (tests may call it directly).
    virtual void speechTuneText();
    void doWork() override { speechTuneText(); }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;
    // New settings: the unit is re-initialised at the new rate and block
    // size and the bus lists rebuilt; a failed re-initialisation leaves the
    // module disabled for good. GUI thread, processing stopped.
    void dspInfoChanged() override;
    void offlineChanged() override;
    // The latency pin and the unit's MIDI output names.
    void nameConnectors() override;
    // Retitles and tells the unit the name it is shown under.
    void rename(const std::string& name) override;
    // The unit's own window: shown, or opened through the registered maker
    // (without one, or when it makes none, the module's generic window
    // stands in). GUI thread.
    void showGUI(WindowHandle* parent) override;
    void hideGUI() override;
    // The unit's window while open (the patch saves its geometry and
    // visibility), else the module's own.
    NodletGUI* getGUI() override;
    void openWindow(WindowHandle* parent);
    // The unit's window reports here that it closed: "Open UI" goes off and
    // the module forgets it. GUI thread.
    void windowClosed();
    AUWindow* getAUWindow() const { return window_; }
    // The window learning MIDI hears of every unit parameter the unit
    // reports changed (null when none learns). GUI thread.
    void setLearnCallback(ParameterUpdateCallback* callback) { learnCallback_ = callback; }
    ParameterUpdateCallback* getLearnCallback() const { return learnCallback_; }
    // Registered once by the widgets layer at start-up. GUI thread.
    static void setWindowMaker(AUWindowMaker maker);
    static AUWindowMaker windowMaker() { return windowMaker_; }

    // The value text from the unit for parameters that carry strings; false
    // when the module's own text applies. Any thread (tries the tables).
    bool getParameterText(Parameter* p, std::string& out);

    // The unit's parameters of one scope and element as module parameters.
    void buildParameterList(uint32_t scope, uint32_t element, bool relink);
    void addUnitParameter(uint32_t scope, uint32_t element, uint32_t unitId, const au::PAUParameterInfo& info,
                          bool relink);
    // The unit's events, delivered on the GUI thread.
    static void onUnitEvent(void* refCon, void* object, const PAUEvent& event, float value);
    // A latency that gains or loses its pin leaves the module silent and
    // asks for new pins (instance event 13).
    void propertyChanged(uint32_t property, uint32_t scope, uint32_t element);
    // After that request: the sample outputs made again with or without the
    // latency pin, every cable linked again to its pin's counterpart (a
    // latency pin's only to the latency pin). GUI thread.
    void relinkAfterIOChange() override;

    // Preset list.
    void loadPresetFiles();
    void addPresetFile(const std::string& path);
    int32_t findPresetIndex(int32_t number, const std::string& name) const;
    void renameUserPreset(const std::string& name);
    std::string adoptLoadedPresetName();
    // Saves the unit's state into the file the save panel confirmed and
    // enters it in the preset list at its sorted place as the current
    // choice; false (logged, nothing listed) when the save failed. GUI thread.
    bool savePresetFile(const std::string& path);

    // Text commands and OSC methods: "aupreset_save" and, for the
    // impulse-response unit, "impulse_set" (its path confined to the user's
    // document and media folders). oscMessage on the OSC receive thread,
    // the rest on the GUI thread.
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    // Unit callbacks (user data / reference: the module).
    static int32_t renderInputCallback(void* refCon, uint32_t* flags, const au::PAUTimeStamp* timeStamp, uint32_t bus,
                                       uint32_t frames, au::PAUBufferList* data);
    static int32_t beatAndTempoCallback(void* userData, double* beat, double* tempo);
    static int32_t musicalTimeLocationCallback(void* userData, uint32_t* toNextBeat, float* numerator,
                                               uint32_t* denominator, double* downbeat);
    static int32_t transportStateCallback(void* userData, uint8_t* playing, uint8_t* changed, double* sample,
                                          uint8_t* cycling, double* cycleStart, double* cycleEnd);
    static int32_t midiOutputCallback(void* userData, const au::PAUTimeStamp* timeStamp, uint32_t output,
                                      const au::PAUMIDIPacketList* packets);

    // For tests and the window.
    AUFormat* getFormat() const { return format_; }
    PAUUnit* getUnit() const { return unit.get(); }
    const PAUComponent* getComponent() const { return component; }
    PAUEventListener* getEventListener() const { return eventListener.get(); }
    // Delivers the unit's pending events now (the idle pass does it).
    void deliverUnitEvents();
    uint32_t getInputBusCount() const { return inputBusCount; }
    uint32_t getOutputBusCount() const { return outputBusCount; }
    uint32_t getUnitOutputChannels() const { return unitOutputChannels; }
    Sample getLatencySamples() const { return latencySamples; }
    int32_t getConnectedSampleInputs() const { return connectedSampleInputs.load(std::memory_order_relaxed); }
    bool isOfflineRender() const { return offlineRender.load(std::memory_order_relaxed); }
    const std::map<uint32_t, std::pair<uint32_t, uint32_t>>& getInputBusMap() const { return inputBusMap; }
    const std::vector<std::string>& getMidiOutputNames() const { return midiOutputNames; }
    bool isPresetChangeInProgress() const { return presetChangeInProgress.load(); }
    int32_t getCurrentPresetNumber() const { return currentPresetNumber; }
    const std::map<int32_t, int32_t>& getPresetIndexToNumber() const { return presetIndexToNumber; }
    bool getSendNotesOff() const { return sendNotesOffOnModeChange; }
    size_t droppedMidiOut() const { return droppedMidiOut_.load(std::memory_order_relaxed); }
    bool isSpeechUnit() const { return speech_ != nullptr; }
    // The entries text mode speaks (work-unit thread, or with it idle).
    const std::vector<std::string>& getTuneLines() const;

private:
    struct UnitParam {
        uint32_t id = 0;
        uint32_t scope = 0;
        uint32_t element = 0;
        int32_t moduleId = 0;
    };
    struct SavedLink {
        std::string sourceUID;
        int32_t sourceId = 0;
        std::string targetUID;
        int32_t targetId = 0;
    };

    // The speech unit's state. Written by processing: the note flags,
    // noteFrequency and bendFactor; by parameterChanged: the mirrors and the
    // change flags; read by the work unit, which alone owns tuneLines and
    // lineCursor (besides the first fill at the end of init). Release on the
    // flags, acquire when they are read.
    struct SpeechState {
        std::atomic<bool> singlePhonemeMode{false}, speaking{false}, noteOnPending{false}, noteOffPending{false};
        std::atomic<bool> voiceChanged{false}, textChanged{false}, phonemesChanged{false};
        std::atomic<double> noteFrequency{0.0}, bendFactor{1.0}, durationScale{1.0};
        std::atomic<bool> overridePitch{false}, wordMode{false};
        // Work was marked but the work-unit queue was busy: retried next block.
        std::atomic<bool> workWaiting{false};
        // The module sits in the work-unit queue (at most once, so the
        // destructor's one removal takes it out).
        std::atomic<bool> queued{false};
        // From a successful queueing to the end of the run it queued.
        std::atomic<bool> workBusy{false};
        // The work converted "Text: ": the unit's window is told on the
        // next GUI idle tick (the window is the GUI thread's).
        std::atomic<bool> phonemesForWindow{false};
        // Single-phoneme mode went off: text mode starts at the first entry.
        std::atomic<bool> cursorReset{false};
        std::vector<std::string> tuneLines;
        uint64_t lineCursor = 0;
    };

    void buildSpeechParameters();
    void readSpeechVoices();
    // True when id is one of the speech unit's (handled here).
    bool speechParameterChanged(int id, Parameter* p);
    void captureSpeechNotes();
    // Offline only: waits (bounded) for the work queued by an earlier block,
    // so its speech is in the unit before this block renders.
    void awaitSpeechWork();
    void queueSpeechWork();
    const au::PAUSpeechChannel* speechChannel();
    std::string speechParameterText(int32_t id);
    void speakPendingNote(const au::PAUSpeechChannel& channel);

    // The load sequence's steps (NodletAU.cpp).
    bool needsPluginFile() const override { return false; }
    LoadStep beginLoad() override;
    LoadStep loadCode() override;
    LoadStep instantiate() override;
    LoadStep instantiateThrew(const char* what) override;
    LoadStep identify() override;
    LoadStep layoutBuses() override;
    LoadStep mirrorParameters() override;
    LoadStep buildPins() override;
    LoadStep completeLoad() override;
    uint32_t readBusCount(uint32_t scope, const char* name, bool& writable);
    void chooseBusChannels(bool outWritable);
    LoadStep initializeUnit();
    void installCallbacks();
    void negotiateFormats(uint32_t& sampleIns, uint32_t& sampleOuts);
    bool setFormat(uint32_t scope, uint32_t bus, uint32_t channels);
    void readMidiOutputs(uint32_t& midiOuts);
    void installListener();
    void readPresets();
    void readLatency(bool announce);
    void buildBufferLists();
    void tellUnitViews();
    void parameterListChanged(uint32_t scope, uint32_t element);
    void parameterInfoChanged(uint32_t scope, uint32_t element);
    void valueStringsChanged(uint32_t scope, uint32_t element);
    void presetReported(uint32_t property);
    void presetNumberChanged(int32_t index);
    void markSyncRequested();
    void pluginGuiIdle(double elapsedMs) override;
    void pluginNonGuiIdle() override;
    bool onGuiThread() const { return std::this_thread::get_id() == guiThread_; }
    void applyClassInfo(const PPlistNode& info);
    // The mirror takes every parameter's value from the unit (after the unit
    // took a state). GUI thread.
    void readParametersFromUnit();
    int32_t readClassInfo(PPlistNode& out);
    void enterSavedPreset(const std::string& path);
    // Writes the state as "<name>.aupreset" in the user preset folder; false
    // only when the write itself failed.
    bool savePresetByName(const std::string& name);
    void setImpulseFile(const std::string& path);
    void tellUser(const std::string& text);

    // Bus buffer lists of the unit: one per output bus (or one for a MIDI
    // processor), each with its buffers.
    std::vector<std::unique_ptr<uint8_t[]>> outputBufferLists;
    std::map<uint32_t, UnitParam> unitParamToModuleId;
    std::map<int32_t, UnitParam> moduleIdToUnitParam;
    std::set<int32_t> paramsWithValueText;
    std::mutex tablesLock_;  // "unit parameter tables": the three above
    std::map<int32_t, int32_t> presetIndexToNumber, presetNumberToIndex;
    std::map<int32_t, std::string> presetNumberToName;
    std::map<int32_t, std::string> presetFilePaths, presetFileNames;
    std::map<std::string, int32_t> presetIndexByFileName, presetIndexByStoredName;
    std::map<int32_t, std::string> presetMenuPaths;
    bool usesCurrentPreset = false;
    au::PAUComponentDesc componentDescription;
    const PAUComponent* component = nullptr;
    std::unique_ptr<PAUUnit> unit;
    au::PAUTimeStamp timeStamp;
    std::atomic<bool> syncRequested{false};
    int32_t infoInputs = 0, infoOutputs = 0;
    uint32_t inputBusCount = 0, outputBusCount = 0;
    uint32_t channelsPerInputBus = 0, channelsPerOutputBus = 0;
    uint32_t nextModuleParamId = 0;
    std::atomic<bool> presetChangeInProgress{false};
    std::unique_ptr<PAUEventListener> eventListener;
    std::optional<PPlistNode> userPresetState;
    int32_t currentPresetNumber = 0;
    Sample latencySamples = 0, tailSamples = 0;
    uint32_t unitOutputChannels = 0;
    // New pins were asked for: blocks are silent until they are made.
    std::atomic<bool> relinkPending{false};
    std::atomic<bool> notesOffPending{false};
    std::atomic<int32_t> connectedSampleInputs{0};
    NodletInstance* instance = nullptr;
    bool presetFromUnit = false;
    // The unit's offline flag as last set: switched by offlineChanged (GUI
    // thread) or by processing, whichever sees the change first (exchange).
    std::atomic<bool> offlineRender{false};
    // One mark per (output bus, channel): its null buffer was logged.
    std::vector<uint8_t> reportedNullBuffers;
    // Units of one vendor: the event loop runs before their class info is
    // given back (postLoad).
    bool loadWithEventLoop = false;
    std::vector<std::string> midiOutputNames;
    bool ignoreParameterListChanges = false;
    std::atomic<bool> sendNotesOffOnModeChange{true};
    bool hasParametersOnOtherScopes = false;
    std::map<int32_t, std::vector<SavedLink>> pendingLinks;
    std::map<int32_t, std::vector<VirtualParameter*>> pendingVirtualParameters;
    // Withdrawn parameters that exported parameters still forward to (no
    // parameter came back under their id): kept until the module goes.
    std::vector<std::unique_ptr<Parameter>> orphanedParameters;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> inputBusMap, outputBusMap;
    int64_t factoryPresetCount = 0;
    std::string makerName;
    bool isSIR2 = false;
    std::string presetFolder;
    std::vector<float> midiProcessorChannels;
    std::vector<float> outputChannels;
    std::vector<float*> outputChannelPointers;
    std::atomic<uint64_t> blockHostTime{0};
    std::atomic<size_t> droppedMidiOut_{0};
    double lastTempo_ = 0.0;  // the followed tempo of the last block (processing thread)
    // The block's transport as the unit's callbacks answer it.
    HostTransport blockTransport() const;
    void sendMidi(uint32_t block);
    void renderOutputs(uint32_t block);
    std::thread::id guiThread_ = std::this_thread::get_id();
    // Parameters a list change withdrew, deleted on the next GUI idle tick.
    std::vector<std::unique_ptr<Parameter>> removedParameters;
    bool listenerRegistered = false;
    bool codeLoaded_ = false;
    au::PAUFactoryProc factoryProc_ = nullptr;
    int32_t openResult_ = 0;
    // The pins the unit's buses and type ask for, until its pins are built.
    uint32_t loadSampleIns = 0;
    uint32_t loadSampleOuts = 0;
    uint32_t loadMidiIns = 0;
    uint32_t loadMidiOuts = 0;
    int32_t lastFormatResult_ = 0;
    AUFormat* format_ = nullptr;
    std::unique_ptr<SpeechState> speech_;
    AUWindow* window_ = nullptr;  // the unit's window while open (not owned: the toolkit deletes it)
    ParameterUpdateCallback* learnCallback_ = nullptr;
    // A unit parameter was set from the module's side (any thread); the GUI
    // tick tells the window.
    std::atomic<bool> valuesChangedForWindow_{false};
    static AUWindowMaker windowMaker_;
};

} // namespace tarvik
