#pragma once
#include "engine/services/CanvasLink.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "hosts/vst3/NodletVST3EventList.h"
#include "hosts/vst3/NodletVST3Handler.h"
#include "hosts/vst3/NodletVST3ParameterChanges.h"
#include "hosts/vst3/VST3RunLoop.h"
#include "hosts/vst3/VST3ValueCrossing.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Sample.h"
#include "platform/vst3/PVst3Interfaces.h"
#include "util/threads/MutexOLD.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

class PBundleCode;
class VST3EditorWindow;

// The module that hosts one audio-module class of a VST 3 bundle: init
// creates its component and edit controller, turns its buses into pins and
// its parameters, MIDI mapping, units and programs into module parameters
// and tables; process runs a block with transport, notes, sample-positioned
// parameter points and audio; start, stop and the offline switch keep its
// processing set up; its state travels in the patch and in ".vstpreset"
// files. Everything a block needs is allocated by init and dspInfoChanged.
//
// Values cross threads through VST3ValueCrossing: module parameter changes
// and editor edits from any thread reach the processor as points at offset 0
// of the next block; values for the edit controller (from processing and
// from parameter changes) are handed over by the GUI idle pass, the newest
// one of each parameter.
//
// Threads: construction, init, destruction, state, presets, start, stop,
// the offline switch and the idle pass on the GUI thread; process on the
// processing thread (it only tries the "VST3P" lock, which the offline switch
// holds while it reconfigures); parameterChanged on the thread that changed
// the parameter; the handler's calls on the plug-in's thread.
class NodletVST3 : public HostedPluginNodlet, public IOChangeRelinker {
public:
    // Bounds on what a plug-in reports: a class with more buses, or an audio
    // bus with fewer than 0 or more channels, is refused; other counts are
    // cut off there.
    static constexpr int32_t kMaxBuses = 64;
    static constexpr int32_t kMaxChannels = kMaxPluginChannels;
    static constexpr int32_t kMaxParameters = 16384;
    static constexpr int32_t kMaxUnits = 16384;
    static constexpr int32_t kMaxPrograms = 16384;
    static constexpr size_t kPointRoom = 64;
    static constexpr const char* kLatencyPinName = "Latency in samples";
    static constexpr const char* kMissingBundleText =
        "Plugin found in VST3 cache but not on disk!\nPlease rescan your plugins and retry!";

    NodletVST3(const std::string& classId, const std::string& pluginName, const std::string& vendor,
               const std::string& bundlePath);
    ~NodletVST3() override;

    // Why the component's buses are refused (as "-1 channels on audio
    // output bus 0 (at most 1024)"), empty when they are not. The probe and
    // init ask it of an initialized component.
    static std::string busesProblem(vst3::IComponent& component);

    void process() override;
    void start() override;
    void stop() override;
    void offlineChanged() override;
    void dspInfoChanged() override;
    void preSave() override;
    void postLoad() override;
    void parameterChanged(int id, Parameter* p) override;
    // "VST3_LoadPreset" with a preset index loads that preset file; other
    // commands go to the base. GUI thread.
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void connectionStateChanged(int32_t, int32_t, bool) override {}
    void formatValue(Parameter* p, std::string& out) override;
    void nameConnectors() override;
    // A patch names the plug-in's parameters before init makes them: their
    // values come back with the plug-in's state, so they are taken silently.
    bool setParameterValue(int id, const std::string& text) override;

    // From the plug-in (NodletVST3Handler). Its thread. A restart for
    // changed buses, or for a latency that gains or loses its pin, leaves
    // the module silent and asks for new pins (instance event 13).
    void performEdit(vst3::ParamID id, double value);
    void restartComponent(int32_t flags);
    // After that request: the buses read again, pins and buffers made for
    // them with the latency pin, every cable linked again to its pin's
    // counterpart (the latency pin's to the new latency pin), processing
    // set up again as it was. A class whose buses are now refused stays
    // silent. GUI thread.
    void relinkAfterIOChange() override;
    void markPatchModified();

    // ".vstpreset" files of the class: the component's and controller's
    // state. Loading refreshes every plug-in parameter from the controller.
    // False (logged) when the file cannot be used. GUI thread.
    bool loadPresetFile(const std::string& path);
    bool savePresetFile(const std::string& name);
    // The class's preset folder of a domain (0 user, 1 local, 2 system):
    // "<base>/<vendor>/<plug-in name>", made when missing; empty when the
    // domain has no folder.
    std::string presetFolder(int domain, bool create = true) const;
    // The three preset bases: ~/.vst3/presets, /usr/local/share/vst3/presets,
    // /usr/share/vst3/presets.
    static std::string presetBase(int domain);

    // The module window with the plug-in's editor view (VST3EditorWindow):
    // showGUI makes the view and the window, attaches the view to the
    // window's view host and lists the presets; again it only shows and
    // raises the window. hideGUI hides it, closeGUI deletes it. GUI thread.
    void showGUI(WindowHandle* parent) override;
    void hideGUI() override;
    void closeGUI() override;
    // The window is going (its destructor or its close box): "Open UI" off,
    // the view detached and released, the window forgotten. GUI thread.
    void windowClosed();
    // The view asks for a size: the window follows, within the editor
    // bounds, and the view is told. Ignored for another view or without a
    // window. The plug-in's editor thread (the GUI thread).
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize);
    VST3EditorWindow* pluginWindow() const;
    vst3::IPlugView* plugView() const { return plugView_; }
    VST3RunLoop& runLoop() { return runLoop_; }
    // The window's MIDI learn receiver: told about every parameter the
    // plug-in's editor moves (on the GUI tick). GUI thread.
    void setParameterUpdateCallback(ParameterUpdateCallback* callback) { parameterUpdateCallback_ = callback; }
    ParameterUpdateCallback* parameterUpdateCallback() const { return parameterUpdateCallback_; }

    // The module parameter id of a plug-in parameter, or -1.
    int32_t moduleIdOf(vst3::ParamID id) const;
    // The plug-in parameter of a module parameter id; false for built-in ids.
    bool pluginIdOf(int32_t moduleId, vst3::ParamID& id) const;

    // What the module holds, for windows and tests.
    const std::string& getClassId() const { return classId_; }
    const std::string& getPluginName() const { return pluginName_; }
    bool controllerIsComponent() const { return controllerIsComponent_; }
    bool processes32() const { return process32_; }
    uint32_t getLatencySamples() const { return latencySamples_; }
    int32_t getLatencyPin() const { return latencyPin_; }
    bool isOfflineMode() const { return offline_; }
    vst3::IComponent* component() const { return component_; }
    vst3::IEditController* editController() const { return editController_; }
    NodletVST3Handler& handler() { return handler_; }
    struct BusPinRange {
        int32_t firstPin = 0;
        int32_t channelCount = 0;
    };
    const std::map<uint32_t, BusPinRange>& inputBuses() const { return inputBuses_; }
    const std::map<uint32_t, BusPinRange>& outputBuses() const { return outputBuses_; }
    const std::map<uint64_t, vst3::ParamID>& ccTable() const { return ccToParam_; }
    const std::map<uint64_t, vst3::ParamID>& pitchBendTable() const { return pbToParam_; }
    const std::map<uint64_t, vst3::ParamID>& pressureTable() const { return cpToParam_; }
    const std::map<uint64_t, vst3::ParamID>& programChangeTable() const { return pcToParam_; }
    const std::map<int32_t, int32_t>& presetPrograms() const { return presetPrograms_; }
    const std::map<int32_t, std::string>& presetNames() const { return presetNames_; }
    const std::map<int32_t, std::string>& presetPaths() const { return presetPaths_; }
    const std::map<int32_t, std::string>& presetMenuNames() const { return presetMenuNames_; }
    int32_t getProgramChangeStepCount() const { return programChangeStepCount_; }
    // A value waiting for the edit controller. GUI thread.
    bool pendingControllerValue(vst3::ParamID id, double& value) const
    {
        return toController_.pending(id, value);
    }
    const vst3::ProcessData& processData() const { return processData_; }

    // Table keys: bus in bits 0-31, channel in 32-39, controller in 40-47.
    static uint64_t midiKey(uint32_t bus, uint32_t channel, uint32_t controller = 0)
    {
        return (uint64_t(controller & 0xFF) << 40) | (uint64_t(channel & 0xFF) << 32) | bus;
    }

protected:
    // Hands the values waiting for the edit controller to it. GUI thread.
    void pluginGuiIdle(double elapsedMs) override;

private:
    // The load sequence's steps (NodletVST3Init.cpp).
    LoadStep beginLoad() override;
    void tellPluginFileMissing() override;
    LoadStep loadCode() override;
    LoadStep instantiate() override;
    LoadStep instantiateThrew(const char* what) override;
    LoadStep identify() override;
    LoadStep layoutBuses() override;
    LoadStep mirrorParameters() override;
    LoadStep completeLoad() override;
    void readWavesVersion();
    void readAllBuses();
    void setUpProcessing();
    void readLatency();
    void makePins();
    LoadStep openController();
    void passComponentState();
    LoadStep initFailed(const char* error);
    bool failInit(const char* error);
    void tellUser(const std::string& text);
    void readBuses(int32_t type, int32_t direction);
    bool hasLatencyPin() const;
    void queueRelink();
    // The buses, pins and buffers made again from what the inactive
    // plug-in tells (under the graph lock: the plug-in is not started or
    // stopped there).
    void rebuildBuses();
    void setupProcessData();
    void allocateBusBuffers();
    void freeBusBuffers();
    vst3::ProcessSetup makeSetup() const;
    void buildParameters();
    void buildMidiTables();
    void buildPresetList();
    // The parts of the preset list: the root unit's program list, else the
    // steps of its program-change parameter; then the user's preset files.
    void addProgramListPresets(std::vector<std::string>& choices);
    void addProgramChangePresets(std::vector<std::string>& choices);
    void addPresetFiles(std::vector<std::string>& choices);
    void refreshPluginParameters(bool onlyChanged, bool notifyOwner);
    // Edits still waiting for the controller and the processor reach both
    // before their states are read: the processor's in a block of one
    // sample of silence, the plug-in activated for it when processing is
    // stopped. GUI thread.
    void flushEdits();
    void renameParameters();
    void connectPoints(bool connect);
    void releasePlugin();
    void fillContext();
    void collectNotes();
    void addNote(const MIDIEvent& event, uint8_t port);
    void sendNotes();
    void copyIn();
    void copyOut();
    void forwardOutputs();
    // A legacy controller output event as MIDI: controllers 0-127, channel
    // pressure, pitch bend (value and value2) and program change; false for
    // any other controller number.
    static bool legacyMidi(const vst3::LegacyMIDICCOutEvent& event, MIDIEvent& out);
    static constexpr uint8_t kLegacyChannelPressure = 128;
    static constexpr uint8_t kLegacyPitchBend = 129;
    static constexpr uint8_t kLegacyProgramChange = 130;
    void storeState(const std::vector<uint8_t>& bytes, const char* key);
    bool restoreState(const char* key, std::vector<uint8_t>& bytes);
    void queuePoint(vst3::ParamID id, double value);
    void offerPresets();
    void releaseView();
    std::string moduleName() const;

    std::string classId_;
    std::string pluginName_;
    NodletVST3Handler handler_{*this};
    PBundleCode* bundle_ = nullptr;
    vst3::IPluginFactory* factory_ = nullptr;
    vst3::IComponent* component_ = nullptr;
    vst3::IEditController* editController_ = nullptr;
    vst3::IAudioProcessor* audioProcessor_ = nullptr;
    vst3::IMidiMapping* midiMapping_ = nullptr;
    vst3::IUnitInfo* unitInfo_ = nullptr;
    bool controllerIsComponent_ = false;
    bool componentInitialized_ = false;
    bool controllerInitialized_ = false;
    bool idleRegistered_ = false;
    bool wavesVersion93_ = false;

    NodletVST3ParameterChanges inputParameterChanges_;
    NodletVST3ParameterChanges outputParameterChanges_;
    NodletVST3EventList inputEvents_;
    NodletVST3EventList outputEvents_;
    std::map<uint32_t, BusPinRange> inputBuses_;
    std::map<uint32_t, BusPinRange> outputBuses_;
    vst3::ProcessData processData_{};
    vst3::ProcessContext processContext_{};
    std::vector<vst3::AudioBusBuffers> inputBusBuffers_;
    std::vector<vst3::AudioBusBuffers> outputBusBuffers_;
    // Per direction: one pointer per channel, bus after bus, and the samples.
    std::vector<void*> inputChannelPointers_;
    std::vector<void*> outputChannelPointers_;
    std::vector<uint8_t> sampleStore_;

    // The block's note messages in stable offset order, at most as many as
    // the event list takes (later ones beyond it are dropped).
    std::array<MIDIEvent, NodletVST3EventList::kCapacity> notes_{};
    size_t noteCount_ = 0;

    std::map<uint64_t, vst3::ParamID> ccToParam_;
    std::map<uint64_t, vst3::ParamID> pbToParam_;
    std::map<uint64_t, vst3::ParamID> cpToParam_;
    std::map<uint64_t, vst3::ParamID> pcToParam_;
    // Plug-in parameter ids and module ids both ways (ids of 2^31 and more
    // get free module ids at or above 0, never a built-in one).
    std::map<vst3::ParamID, int32_t> moduleIds_;
    std::map<int32_t, vst3::ParamID> pluginIds_;
    struct ProgramChangeInfo {
        vst3::ParamID id = 0;
        vst3::UnitID unit = 0;
    };
    std::vector<ProgramChangeInfo> programChangeInfos_;

    VST3ValueCrossing toProcessor_;
    VST3ValueCrossing toController_;

    Parameter* programChangeParameter_ = nullptr;
    int32_t programChangeStepCount_ = 0;
    // A patch is being read into the module: it held saved values for the
    // plug-in's parameters when they were made; until postLoad (or the
    // next GUI tick).
    bool restoringPatch_ = false;
    std::map<int32_t, int32_t> presetPrograms_;
    std::map<int32_t, std::string> presetNames_;
    std::map<int32_t, std::string> presetPaths_;
    std::map<int32_t, std::string> presetMenuNames_;
    int32_t presetCount_ = 0;

    vst3::IPlugView* plugView_ = nullptr;
    VST3RunLoop runLoop_;
    ParameterUpdateCallback* parameterUpdateCallback_ = nullptr;
    // The last plug-in parameter the editor moved, for MIDI learn; -1 none.
    std::atomic<int32_t> touchedByEditor_{-1};

    int32_t latencyPin_ = 0;
    uint32_t latencySamples_ = 0;
    // What the latency pin carries: set on the GUI thread (a restart the
    // plug-in asks for) while blocks write it out.
    std::atomic<Sample> latency_{0};
    bool offline_ = false;
    // Between start and stop: the component is active and processing, set
    // up for this rate and block size.
    bool active_ = false;
    double activeRate_ = 0.0;
    int32_t activeBlock_ = 0;
    // The load sequence made the pins: a restart may ask for new ones.
    bool pinsBuilt_ = false;
    // New pins were asked for: blocks are silent until they are made.
    std::atomic<bool> relinkPending_{false};
    bool process32_ = false;
    MutexOLD processMutex_{"VST3P", false};
};

} // namespace tarvik
