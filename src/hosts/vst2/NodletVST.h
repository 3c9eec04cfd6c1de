#pragma once
#include "engine/services/CanvasLink.h"
#include "hosts/common/HostMidiBuffer.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "model/context/Clock.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "platform/vst2/PVst2Effect.h"
#include "platform/vst2/PVst2Records.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VSTFxBank;

namespace tarvik {

class PBundleCode;
class VSTEditorWindow;
class VSTGUIBase;

// The module that hosts one VST 2.x effect or instrument from a shared
// object: init loads and opens it, negotiates channels and precision, and
// mirrors its programs ("Preset Number") and parameters as module
// parameters; process hands it transport, MIDI and audio every block; the
// host callback answers it. Every dispatcher and parameter call is guarded:
// a throwing plug-in is reported once per distinct problem and answered 0.
//
// Threads: construction, init, destruction, idle passes and window work on
// the GUI thread; process on the processing thread; parameterChanged on the
// thread that changed a parameter (values from other threads reach the
// plug-in through the next block while it processes); the host callback on
// any thread (answers from inside processing never wait).
class NodletVST : public HostedPluginNodlet, public IOChangeRelinker, public SyncSource, public ClockListener {
public:
    // Limits on what a plug-in reports; beyond them loading fails.
    static constexpr int32_t kMaxChannels = kMaxPluginChannels;
    static constexpr int32_t kMaxParameters = 32767;
    static constexpr int32_t kMaxPrograms = 16384;
    // What is wrong with the counts an effect reports ("" when nothing):
    // the probe and init refuse such a plug-in.
    static std::string countsProblem(const vst2::AEffect& effect);
    // Events handed to the plug-in per block (more: none that block), and
    // the plug-in's MIDI held for the next block (more: dropped).
    static constexpr size_t kMaxEvents = 2048;
    static constexpr size_t kMidiOutCapacity = 4096;
    static constexpr int32_t kOptionNotesOff = -10000;
    static constexpr int32_t kHostVersion = 2400;
    static constexpr const char* kProduct = "Nodlet";
    static constexpr const char* kVendor = "Tarvik";
    static constexpr int32_t kIdentifyAnswer = vst2::fourCC('N', 'v', 'E', 'f');

    NodletVST(const std::string& typeIdentifier, const std::string& name, const std::string& vendorName,
              const std::string& path);
    ~NodletVST() override;

    // The plug-in's state into the module's properties on save ("VSTChunk",
    // its size and sum, "curProg"), and back into the plug-in once the patch
    // is built; a damaged block leaves the plug-in as init left it and tells
    // the user. GUI thread.
    void preSave() override;
    void postLoad() override;

    // Bank (.fxb) and program (.fxp) files, by the path's extension; failures
    // are told to the user. GUI thread.
    void loadFx(const std::string& path);
    void saveFx(const std::string& path);
    // "VST_LoadFX" and "VST_SaveFX" with a path. GUI thread.
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    // "bank_load", "patch_load", "patch_save", "bank_save" with one string:
    // queue the file command for a path inside the user's folders; other
    // paths are refused and logged. OSC receive thread.
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    // Set by the factory before init for a speaker-arrangement entry.
    void setIOConfig(bool use, int32_t inputs, int32_t outputs);

    void start() override;
    void stop() override;
    void dspInfoChanged() override;
    void process() override;
    void parameterChanged(int id, Parameter* p) override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;
    bool setParameterValue(int id, const std::string& text) override;
    void formatValue(Parameter* p, std::string& out) override;

    // After the plug-in changed its channels (instance event 13): rebuilds
    // pins and buffers from the plug-in's counts and links every cable again
    // to its pin's counterpart (the latency pin's to the new latency pin);
    // a cable whose pin vanished is dropped. Processing resumes. GUI thread.
    void relinkAfterIOChange() override;
    // Rebuilds pins and buffers from the plug-in's current counts. GUI thread.
    void allocateBuffers();

    // A plug-in that sends its transport is a sync source: the block driver
    // asks it at the block start, and the plug-in's last report becomes the
    // record its listeners read. Thread that begins the block.
    void connectListeners() override;
    std::string getSourceUID() const override { return uidRef(); }
    // The pass reads only the plug-in's last report of its transport.
    bool passesBesideEdits() const override { return true; }
    // A step that changes the module beside the blocks holds it fenced:
    // its tick then leaves it as it stands.
    bool ticksBesideEdits() const override { return true; }
    // Runs the module for the block when nobody pulls it (no output pins, or
    // a transport source with no output connected). Post-clock, block thread.
    void clockTick(uint64_t stamp, int preClock) override;

    // The one callback handed to every plug-in's entry point.
    static intptr_t hostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);

    // audioMasterOpenFileSelector and audioMasterCloseFileSelector, attached
    // or not: through the installed PluginFileChooser. GUI thread.
    static intptr_t openFileSelector(vst2::VstFileSelect* select);
    static intptr_t closeFileSelector(vst2::VstFileSelect* select);

    // Guarded calls into the plug-in (the effect must be open). With
    // rethrow, a throwing call is reported and then rethrown as a plain
    // standard exception.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      bool rethrow = false, float opt = 0.0f);
    float getParameterValue(int32_t index);
    void setPlugParameter(int32_t index, float value);
    // A saved value put back: sent only when the plug-in holds another, as
    // some instruments sound different after a set of the value they hold.
    void restorePlugParameter(int32_t index, float value);
    // Values set while blocks run wait for the next block; a module nobody
    // pulls runs none. Before the plug-in's values are read back (a save,
    // a program or bank file), the waiting ones are sent now. Not from
    // processing.
    void sendWaitingValues();
    // The plug-in's values now, and the same put back: many plug-ins load a
    // program afresh when it is selected, so a walk over the programs ends
    // with the current one and the values it had. GUI thread.
    std::vector<float> plugValues();
    void putBackPlugValues(const std::vector<float>& values);
    void reportProblem(bool show, const std::string& text);
    // The same without a text object (from processing it allocates nothing).
    void reportProblem(bool show, const char* text);
    // A log line of the host; from inside processing it waits for the idle pass.
    void hostLine(bool error, const char* format, ...) __attribute__((format(printf, 3, 4)));

    vst2::AEffect* getEffect() const { return effect; }
    int32_t getNumPlugParameters() const { return numPlugParameters; }
    uint32_t getPluginOutputs() const { return pluginOutputs; }
    bool processesInDouble() const { return processDoubleReplacingFn != nullptr; }
    bool isLoadingFinished() const { return loadingFinished; }
    float getLatency() const { return latency; }
    int32_t getTailSize() const { return tailSize; }
    const std::map<int32_t, float>& getPendingParameterValues() const { return pendingParameterValues; }
    const vst2::VstTimeInfo& getHostTimeInfo() const { return *hostTimeInfo; }
    void setCurrentTempo(float tempo) { currentTempo = tempo; }
    void requestNotesOff() { notesOffPending = true; }

    // While on ("VST.debug" 1, read by the factory) the callback logs every
    // call (from processing through the module's problem lines). Any thread.
    static std::atomic<bool> debugLogging;

    // The plug-in window (NodletVSTWindow.cpp): the window around the
    // plug-in's own editor when it has one, else the generic window of
    // sliders; made by the GUI library's factories, none without them.
    // Hiding keeps the window and the editor open; closeGUI closes the
    // editor (effEditClose) before its window goes. GUI thread.
    void showGUI(WindowHandle* parent) override;
    void hideGUI() override;
    void closeGUI() override;
    void openPluginWindow(WindowHandle* parent);
    // Told by the editor window's destructor: "Open UI" off, the editor
    // closed while its window still exists, the window forgotten.
    void editorWindowClosed();
    // Refills the window's program list from "Preset Number".
    void buildProgramList();
    // A key pressed or released in the editor window, unless the plug-in's
    // vendor is one whose plug-ins get no edit-key opcodes.
    void sendEditKey(bool down, int32_t index, int32_t value, float modifier);
    // Set by a plug-in window while MIDI learn is on: the parameters the
    // plug-in's editor moves are handed to it on the next GUI tick.
    void setLearnListener(ParameterUpdateCallback* listener) { learnListener = listener; }
    ParameterUpdateCallback* getLearnListener() const { return learnListener; }
    bool hasEditor() const { return effect && (effect->flags & vst2::effFlagsHasEditor) != 0; }
    bool isEditorOpen() const { return editorOpen; }
    VSTGUIBase* pluginWindow() const;
    VSTEditorWindow* editorWindow() const;

    // The values the callback answers before a plug-in is attached.
    static int64_t loadingUniqueId;
    static std::string loadingBundlePath;

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // The answers by group; each takes only the opcodes answer() hands it.
    // Time and process-level questions come from processing threads too.
    intptr_t pinConnected(int32_t index, intptr_t value);
    intptr_t answerTime(int32_t opcode, void* ptr);
    intptr_t answerProcessing(int32_t opcode);
    intptr_t answerIdentity(int32_t opcode, void* ptr);
    intptr_t answerWindow(int32_t opcode, int32_t index, intptr_t value);
    intptr_t answerFiles(int32_t opcode, void* ptr);
    intptr_t answerCanDo(const char* text);
    intptr_t processEventsFromPlugin(const vst2::VstEvents* events);
    intptr_t ioChanged();
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr);
    intptr_t automate(int32_t index, float opt);
    intptr_t timeRequested(bool tempoOnly);
    // audioMasterSizeWindow: the editor window takes the (bounded) size.
    intptr_t sizeWindow(int32_t width, int32_t height);
    void setPluginWindow(VSTGUIBase* window);
    void pluginWindowIdle();
    // The window's program list after the plug-in changed or renamed its
    // current program.
    void refreshProgramInWindow(int current);
    int64_t currentUniqueId();

    // The load sequence's steps (NodletVSTLoad.cpp).
    LoadStep beginLoad() override;
    void tellPluginFileMissing() override;
    LoadStep loadCode() override;
    LoadStep instantiate() override;
    LoadStep instantiateThrew(const char* what) override;
    LoadStep identify() override;
    LoadStep prepare(const LoadSettings& settings) override;
    LoadStep layoutBuses() override;
    LoadStep mirrorParameters() override;
    LoadStep buildPins() override;
    LoadStep completeLoad() override;
    void settlePrecision();
    void readCapabilities();
    LoadStep loadFailed(const std::string& errorLine);
    bool failLoad(const std::string& errorLine);
    void refreshPluginParameters();
    // The plug-in holds single precision: a module value it holds as set
    // keeps the digits the user gave it; any other value is taken.
    static void takePlugValue(Parameter& p, float held);
    void tellUser(const std::string& text);
    // The bank of a plug-in with programs and no chunks. Selecting another
    // program while blocks run would play it: then the bank is made of what
    // was kept of the programs, and of the current one's values now.
    void fillBankImage(VSTFxBank& bank, intptr_t current);
    // Selects every program in turn (never while blocks run) and keeps its
    // values and name; current (-1: none) ends selected with the values it
    // had.
    void keepAllPrograms(intptr_t current);
    void keepProgram(int32_t index, std::vector<float> values, const std::string* name);
    // current: the program the patch selects (-1 none), put in last.
    void applyBankImage(const VSTFxBank& bank, int32_t current);
    void storeState(const void* bytes, uint64_t size);
    bool decodeState(std::vector<uint8_t>& bytes);
    bool trySpeakerArrangements();
    // Fills "Preset Number" by walking the programs; keepValues: the current
    // program ends with the values it had (not at the first listing).
    void listPrograms(bool keepValues = true);
    void createPluginParameters(int32_t first, int32_t count, bool announce);
    void allocatePluginBuffers();
    void freePluginBuffers();
    void namePins();
    void nameLatencyPin();
    void updatePins();
    void queueRelink();
    // Takes the latency the plug-in reported, off the audio thread, and
    // relinks as an I/O change does when it appeared without its pin: many
    // plug-ins report it only once they process, and never say so.
    void followLatency(int32_t reported, const char* when);
    void checkLatencyAfterBlocks();
    void fillHostTime();
    void fillEvents();
    void runPlugin();
    template <typename S>
    void runDouble(double** in, double** out);
    void moveMidiFromPlugin();
    void silenceOutputs();
    void pluginGuiIdle(double elapsedMs) override;
    void pluginNonGuiIdle() override;
    // The 32 events of All Notes Off and All Sound Off on the 16 channels.
    static void fillNotesOff(vst2::VstEvents& list, vst2::VstMidiEvent* records);
    void closeEffect();

    vst2::DispatcherProc dispatcherFn = nullptr;
    vst2::GetParameterProc getParameterFn = nullptr;
    vst2::SetParameterProc setParameterFn = nullptr;
    vst2::ProcessProc processFn = nullptr;
    vst2::ProcessProc processReplacingFn = nullptr;
    vst2::ProcessDoubleProc processDoubleReplacingFn = nullptr;
    std::atomic<uint32_t> needsIdle{0};
    bool dynamicPins = false;
    std::atomic<bool> displayRefreshPending{false};

    std::unique_ptr<vst2::VstTimeInfo> hostTimeInfo;
    std::atomic<vst2::VstTimeInfo*> pluginTimeInfo{nullptr};
    std::unique_ptr<uint8_t[]> hostEventsStorage;
    vst2::VstEvents* hostEvents = nullptr;
    std::unique_ptr<vst2::VstMidiEvent[]> hostMidiEvents;
    HostMidiBuffer midiOut{"NVSTMIDV", kMidiOutCapacity};

    // One allocation of channels x block size per set, plus the pointer arrays.
    std::vector<double> doubleInputStore;
    std::vector<double*> doubleInputs;
    std::vector<float> floatInputStore;
    std::vector<float*> floatInputs;
    std::vector<float> floatOutputStore;
    std::vector<float*> floatOutputs;
    // Silent blocks behind the pointers of channels the module does not have.
    std::vector<double> scratch;
    std::vector<float> scratchFloat;
    // The channel pointers of a block: room for the most channels a plug-in
    // may have and two more, made once (too large for the processing stack).
    std::vector<double*> blockDoubleIn = std::vector<double*>(kMaxChannels + 2);
    std::vector<double*> blockDoubleOut = std::vector<double*>(kMaxChannels + 2);
    std::vector<float*> blockFloatIn = std::vector<float*>(kMaxChannels + 2);
    std::vector<float*> blockFloatOut = std::vector<float*>(kMaxChannels + 2);

    vst2::AEffect* effect = nullptr;
    PBundleCode* bundle = nullptr;
    std::atomic<float> currentTempo{120.0f};
    float lastTempo = 120.0f;
    bool canSendVstEvents = false;
    bool canSendVstMidiEvent = false;
    bool canSendVstMidiEventWithPorts = false;
    bool canSendVstTimeInfo = false;
    bool canReceiveVstEvents = false;
    bool canReceiveVstMidiEvent = false;
    bool canReceiveVstMidiEventWithPorts = false;
    std::atomic<bool> canReceiveVstTimeInfo{false};
    bool wantsMidi = false;
    int32_t numPlugParameters = 0;
    std::map<int32_t, float> pendingParameterValues;
    bool parametersCreated = false;
    bool hasPrograms = false;
    std::atomic<bool> notesOffPending{false};
    bool alwaysSendEvents = false;
    bool anyOutputConnected = false;
    // Read by every block for the latency pin.
    std::atomic<float> latency{0.0f};
    uint32_t pluginOutputs = 0;
    int32_t tailSize = 0;
    bool hasVSTPluginMain = false;
    vst2::EntryProc entryProc = nullptr;
    // The MIDI pins the plug-in's capabilities ask for, until its pins are built.
    uint32_t loadMidiIns = 0;
    uint32_t loadMidiOuts = 0;
    bool usesIOConfig = false;
    int32_t configInputs = 0;
    int32_t configOutputs = 0;
    std::atomic<bool> sendNotesOff{true};
    bool loadingFinished = false;
    // Blocks processed since the last start, and the plug-in's initialDelay
    // as the last one left it (read where the plug-in writes it).
    std::atomic<uint32_t> blocksSinceStart{0};
    std::atomic<int32_t> reportedDelay{0};
    bool opened = false;
    bool resumed = false;
    bool registeredSource = false;
    std::atomic<bool> followerPending{false};  // the time was asked for from processing
    bool registeredClock = false;  // effMainsChanged 1 sent by start, 0 not yet
    // A plug-in without replacing processing runs in 32 bits.
    bool accumulating = false;
    // Host time at the block start; the callback stamps plug-in MIDI with it.
    std::atomic<uint64_t> blockHostTime{0};
    // The plug-in's channels changed: silent until the pins are rebuilt.
    std::atomic<bool> relinkPending{false};
    // The plug-in's editor: open between effEditOpen and effEditClose.
    bool editorOpen = false;
    // Both set by the load for the plug-ins of two vendors: they are given
    // no edit-key opcodes, and the event loop runs before their saved
    // chunk is decoded.
    bool sendEditKeys = true;
    bool loadWithEventLoop = false;
    ParameterUpdateCallback* learnListener = nullptr;
    // The last parameter the plug-in automated (from any thread), for the
    // learn listener on the next GUI tick; -1 when none.
    std::atomic<int32_t> touchedByPlugin{-1};
    // Each program's values and name as last read (a walk over the
    // programs, a bank put in, or the values a program had when the host
    // selected another). Not from processing.
    std::mutex keptProgramsLock;
    std::vector<std::vector<float>> keptProgramValues;
    std::vector<std::string> keptProgramNames;
    // Parameters the plug-in withdrew, deleted on the next GUI idle pass.
    std::vector<std::unique_ptr<Parameter>> removedParameters;
};

} // namespace tarvik
