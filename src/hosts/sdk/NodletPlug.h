#pragma once
#include "document/media/MediaPoolUser.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "model/context/Clock.h"
#include "model/sync/SyncSource.h"
#include "platform/sdk/NodletSDK.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class PBundleCode;

// The module that stands in the patch for one instance of a module type of
// an SDK bundle: init loads the bundle through the bundle cache, creates the
// instance and turns its pin counts and parameter descriptors into
// connectors and parameters; the module's life (parameter changes, start,
// stop, DSP changes, idle ticks, state) goes to the instance's dispatcher;
// process runs the instance once per block with float buffers (converted
// from and to the module's doubles in Nodlet64), MIDI copies, spectral
// frames and transport records; hostCallback answers the instance.
//
// Threads: construction, init, destruction, preSave, postLoad, start, stop,
// dspInfoChanged and the idle pass on the GUI thread; process, clockTick
// and connectListeners on processing threads; parameterChanged on the
// thread that changed a parameter; hostCallback on any thread (a value the
// instance sets from inside its processing is announced by the next idle
// pass, and pin names it asks for then are fetched by that pass too). No
// lock of its own.
class NodletPlug : public HostedPluginNodlet, public SyncSource, public ClockListener, public MediaPoolUser {
public:
    // Bounds on what a bundle declares; beyond them init fails.
    static constexpr uint32_t kMaxPins = kMaxPluginChannels;
    static constexpr int64_t kMaxParameters = 4096;
    static constexpr int32_t kMaxChoices = 4096;
    static constexpr size_t kMaxEvents = NODLET_SDK_MAX_MIDI_EVENTS;
    static constexpr const char* kNoFile = "        None";

    NodletPlug(const std::string& typeIdentifier, const std::string& name, const std::string& bundle);
    ~NodletPlug() override;

    void start() override;
    void stop() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void process() override;
    void parameterChanged(int id, Parameter* p) override;
    // Text parameters of the bundle hold at most NODLET_SDK_TEXT_MAX bytes
    // from every source; values the patch reader sets before init wait in
    // the late parameters.
    bool setParameterValue(int id, const std::string& text) override;
    bool setParameterString(Parameter* p, const std::string& value) override;

    // The instance's state into "pluginData", "pluginDataSize" and
    // "pluginDataSizeCompressed", and back through opcode 17. GUI thread.
    void preSave() override;
    void postLoad() override;

    std::string getSourceUID() const override { return uidRef(); }
    void connectListeners() override;
    // The pass reads only the instance's last report of its transport.
    bool passesBesideEdits() const override { return true; }
    // A step that changes the module beside the blocks holds it fenced:
    // its tick then leaves it as it stands.
    bool ticksBesideEdits() const override { return true; }
    void clockTick(uint64_t stamp, int preClock) override;

    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;

    // The media parameter holds the pool file of the path (empty: none),
    // one pool reference per parameter. GUI thread.
    void setMediaFile(int64_t id, const std::string& path);

    static int64_t hostCallback(NodletSDKHostRecord* host, int32_t opcode, int64_t parameterId, void* ptr);

    // Sends a dispatcher opcode when there is an instance.
    int64_t dispatch(int32_t opcode, void* p1 = nullptr, void* p2 = nullptr);

    NodletSDKInstance* getInstance() const { return instance_; }
    bool isSyncSourceModule() const { return isSyncSource_; }
    const std::map<int64_t, std::string>& mediaReferences() const { return mediaRefs_; }
    // MIDI input events dropped because a pin got more than 512 in a block.
    uint64_t droppedInputEvents() const { return droppedLogged_ + droppedInput_.load(std::memory_order_relaxed); }

private:
    // The load sequence's steps (NodletPlugSetup.cpp).
    bool needsPluginFile() const override { return false; }
    LoadStep beginLoad() override;
    LoadStep loadCode() override;
    LoadStep instantiate() override;
    LoadStep instantiateThrew(const char* what) override;
    LoadStep prepare(const LoadSettings& settings) override;
    LoadStep layoutBuses() override;
    LoadStep mirrorParameters() override;
    bool lateParameterValuesApply() const override { return true; }
    LoadStep completeLoad() override;
    bool readPinCounts();
    bool createParameters();
    void addParameterFrom(const NodletSDKParamInfo& info);
    void setupSync();
    void sendAllParameterChanges();
    void allocateFloatBuffers();
    void rebuildSpectralPointers();
    void fillDSPInfo(NodletSDKDSPInfo& out) const;
    void copyMidiIn();
    void copyMidiOut();
    void runInstance();
    int64_t answer(int32_t opcode, int64_t parameterId, void* ptr);
    // answer's parameter opcodes: reading a value into the plug-in's buffer,
    // and setting one from it.
    void readForPlugin(int32_t opcode, Parameter* p, void* ptr);
    void setFromPlugin(int32_t opcode, int32_t id, Parameter* p, const void* ptr);
    void fillMediaInfo(int64_t id, NodletSDKMediaFileInfo& info);
    void pluginNonGuiIdle() override;

    PBundleCode* bundle = nullptr;
    NodletSDKInstance* instance_ = nullptr;
    NodletSDKNewInstance newInstanceFn = nullptr;
    NodletSDKDeleteInstance deleteInstanceFn = nullptr;
    NodletSDKHostRecord hostRecord{};
    NodletSDKSyncInfo syncIn{};
    NodletSDKSyncInfo syncOut{};
    bool isSyncSource_ = false;
    bool followsSync = false;
    bool parametersCreated = false;
    bool registeredClock = false;
    bool registeredIdle = false;
    bool registeredSource = false;
    bool mediaUser = false;
    std::map<int64_t, std::string> mediaRefs_;
    std::vector<int64_t> mediaParameterIds;
    // Text parameters of the bundle (their values are capped).
    std::vector<int32_t> textParameterIds;

    std::vector<NodletSDKMIDIBuffer> midiIn;
    std::vector<NodletSDKMIDIBuffer> midiOut;
    // Nodlet64: per audio pin a block of floats; Nodlet32: the pointers are
    // the module's own sample lanes, refreshed every block.
    std::vector<float> floatInStore;
    std::vector<float> floatOutStore;
    std::vector<float*> floatIn;
    std::vector<float*> floatOut;
    std::vector<float**> frequencyIn, frequencyOut, magnitudeIn, magnitudeOut;

    std::atomic<uint64_t> droppedInput_{0};
    double lastTempo_ = 0.0;  // the followed tempo of the last block (processing thread)
    uint64_t droppedLogged_ = 0;
    // Host callback 8 from any thread: the idle pass asks for the names.
    std::atomic<bool> pinNamesWanted{false};
};

} // namespace tarvik
