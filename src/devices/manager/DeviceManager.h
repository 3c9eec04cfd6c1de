#pragma once
#include "devices/manager/AudioDeviceRecord.h"
#include "devices/manager/DrivenRecords.h"
#include "devices/manager/MIDIDeviceInfo.h"
#include "devices/manager/PlayStopRecord.h"
#include "devices/manager/SlaveDeviceRecord.h"
#include "engine/services/DeviceControl.h"
#include "model/midi/MissingMIDIDevices.h"
#include "util/Singleton.h"

#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

class MixerAudioSettings;
class NodletInstance;
class Timer;

// The only way to play, stop or render a patch offline. Keeps one play/stop
// record per instance, the audio, slave and MIDI device lists that device
// modules claim, and the CPU-overload threshold. Exactly one driver runs an
// instance's blocks at a time: the claimed audio device, else the claimed
// slave device, else the record's timer (a SysTimer in real time, an
// OfflineTimer offline). Every block, whoever drives it, is bracketed by
// beginBlock and endBlock (through BlockFrame, devices/block).
//
// Threads: everything on the GUI thread except the per-block operations
// (beginBlock, endBlock, abandonBlock, getProcessCount, getBlockHostTime,
// storeWorkerLoads, setOverloadFlag, isPlaying with lock false), which the
// thread that drives the instance calls, and getProcessCount and
// isPlaying(false), which any thread may call. Records are looked up without
// a lock on the driving thread: instances are registered before any block
// runs and unregistered after processing stopped, and the drivers find their
// records in a table of their own (DrivenRecords), never in the map that
// another patch opening or closing beside a playing one changes. playStop and setOffline
// hold the record's "psr" lock for their whole run; the drivers never take it.
class DeviceManager : public Singleton<DeviceManager>, public DeviceControl, public MissingMIDIDevices {
public:
    // Start-up, before init: in ReWire slave mode the manager neither starts
    // nor ends the audio library and lists the one slave device.
    void setSlaveMode(bool slave) { slaveMode_ = slave; }
    bool isSlaveMode() const { return slaveMode_; }
    // Start-up, before init: the client name other JACK programs see
    // ("Nodlet" unless set).
    void setJackClientName(const std::string& name) { jackClientName_ = name; }
    const std::string& jackClientName() const { return jackClientName_; }
    // Start-up: starts the audio library and lists its devices (none when it
    // fails to start), then the slave device in slave mode.
    void init();
    // Lists the audio devices anew from the audio library; answers the count.
    int32_t enumerateAudioDevices();
    // A JACK stream's server went away. The audio library's JACK client
    // can then neither close a stream, nor end, nor reach a new server (it
    // waits for the old one, or ends the process), so it is never asked
    // again: the JACK devices (which play through clients of their own,
    // JackStream) take their rates from the server that runs
    // (AudioDeviceRecord::ownJack), and the library is not ended at exit.
    // GUI thread.
    void audioLibraryLost();
    bool isJackLost() const { return jackLost_; }
    // Whether the audio library's device number is one of its JACK devices.
    static bool isJackDevice(int32_t device);
    // Before a Play: the JACK devices of own clients take the rate of the
    // server that runs now. GUI thread.
    void refreshOwnJackDevices();
    // The one rate a device offers (a list of one rate or a range of one
    // point), else 0: a JACK server runs at one rate only.
    static uint32_t onlyRate(const AudioDeviceRecord& device);

    // Instances (DeviceControl)
    void registerInstance(NodletInstance* instance) override;
    void unregisterInstance(NodletInstance* instance) override;
    NodletInstance* firstInstance() const;
    // The same for the MIDI service's notification thread (acquire load).
    NodletInstance* firstInstanceAnyThread() const { return firstInstance_.load(std::memory_order_acquire); }

    // Processing
    bool isPlaying(NodletInstance* instance, bool lock) override;
    // Starts (modules, then the claimed device or the timer) or stops
    // (device or timer, then modules); true when the state changed.
    bool playStop(NodletInstance* instance, bool play) override;
    // Switches the instance's driver between real time and offline; playing
    // stays as it is.
    void setOffline(NodletInstance* instance, bool offline);
    bool isOffline(NodletInstance* instance) const;
    // The instance's timer (the main window and tests look at it). GUI thread.
    Timer* getTimer(NodletInstance* instance) const;
    // The message a device that cannot run at the rate gives the user.
    static std::string rateRefusalText(uint32_t rate);
    // The message of a play refused for want of an output device.
    static std::string noOutputText(const std::string& device);

    // Per block (driving thread)
    // Flush-to-zero and denormals-are-zero on (the previous control word
    // saved), block host time, pre-clock listeners, then every sync source
    // hands its transport to its listeners (takes "SSMSrcs"): through the
    // instance's block runner, which leaves the sources only a worker group
    // follows to that group's work (BlockRunner::connectSources).
    void beginBlock(NodletInstance* instance);
    // Post-clock listeners, the work-unit thread woken, the stamp advanced by
    // the block size, the control word restored.
    void endBlock(NodletInstance* instance);
    // Ends a block whose processing threw: no listener is called, the stamp
    // advances and the control word is restored. Never throws.
    void abandonBlock(NodletInstance* instance) noexcept;
    uint64_t getProcessCount(NodletInstance* instance) const;
    void resetProcessCount(NodletInstance* instance) override;
    uint64_t getBlockHostTime(NodletInstance* instance) const;
    // Element i goes to load slot i (at most 16).
    void storeWorkerLoads(NodletInstance* instance, const float* loads, size_t count);
    void storeWorkerLoads(NodletInstance* instance, const std::vector<float>& loads)
    {
        storeWorkerLoads(instance, loads.data(), loads.size());
    }
    // GUI thread: appends slots 0..count-1 and clears them.
    void takeWorkerLoads(NodletInstance* instance, std::vector<float>& out, int count);
    void setOverloadFlag(NodletInstance* instance);
    bool takeOverloadFlag(NodletInstance* instance);
    // The fraction of a block period a block may take ("DSP.cpuOverloadWarning" / 100).
    double getOverloadThreshold() const { return overloadThreshold_; }

    // Audio devices (factory and module, GUI thread)
    // Claims the device for the instance: refused when the instance holds a
    // claim already or the device has no output.
    bool reserveAudioDevice(NodletInstance* instance, int32_t index);
    // The instance holds a claim on an audio or slave device (its patch has
    // its one device).
    bool holdsDevice(NodletInstance* instance) const;
    // The module starts driving: a running real-time timer stops, and the
    // instance's claim, given back by a release, is the device's again.
    void acquireAudioDevice(NodletInstance* instance, int32_t index);
    // The module gives the device back; for the claimed index the claim ends
    // and a playing real-time instance goes back to its timer.
    void releaseAudioDevice(NodletInstance* instance, int32_t index);
    int32_t getNumAudioDevices() const { return int32_t(audioDevices_.size()); }
    // The offered device that plays on the machine's default output (see
    // AudioDeviceList::defaultOutputDevice), else the first offered device
    // with outputs; -1 when no device is offered and free.
    int32_t defaultAudioDevice() const;
    AudioDeviceRecord* getAudioDevice(int32_t index) const;
    // Replaces the list (start-up enumeration; tests put their own in).
    void setAudioDevices(std::vector<std::unique_ptr<AudioDeviceRecord>> devices);

    // Slave devices (factory and module, GUI thread)
    bool reserveSlaveDevice(NodletInstance* instance, int32_t index);
    // The slave drives whether or not the instance renders offline.
    void acquireSlaveDevice(NodletInstance* instance, int32_t index);
    void releaseSlaveDevice(NodletInstance* instance, int32_t index);
    int32_t getNumSlaveDevices() const { return int32_t(slaveDevices_.size()); }
    SlaveDeviceRecord* getSlaveDevice(int32_t index) const;
    void setSlaveDevices(std::vector<SlaveDeviceRecord> devices);

    // MIDI ports (factory, module, hot-plug; GUI thread)
    void getMIDIDeviceInfos(std::vector<MIDIDeviceInfo*>& out) const;
    MIDIDeviceInfo* getMIDIDeviceInfo(int32_t id) const;
    // Stores a port record under its id (the MIDI driver's enumeration).
    void setMIDIDeviceInfo(std::unique_ptr<MIDIDeviceInfo> info);
    void setMIDIDeviceModule(int32_t id, Nodlet* module);
    void acquireMIDIDevice(NodletInstance* instance, int32_t id);
    void releaseMIDIDevice(NodletInstance* instance, int32_t id);
    // Start-up: lists the MIDI driver's ports (creating its client first)
    // under names unique per direction.
    void enumerateMIDIDevices();
    // Hot-plug (instance events 18, 19, 20): a port came, went (true when
    // the manager knew it) or has a new name. The module of a vanished port
    // is disabled and waits in the substitution map of its direction; a port
    // that comes back replaces it (instance event 11).
    void addMIDIDevice(int number) override;
    void removeMIDIDevice(int number) override { removeMIDIPort(number); }
    bool removeMIDIPort(int32_t id);
    void renameMIDIDevice(int number, const std::string& name) override;
    // A MIDI device module that lost its port waits under its UID for a
    // port of that name.
    void addInputSubstitution(const std::string& uid, const std::string& name);
    void addOutputSubstitution(const std::string& uid, const std::string& name);
    void forgetInputSubstitution(const std::string& uid);
    void forgetOutputSubstitution(const std::string& uid);
    const std::map<std::string, std::string>& inputSubstitutions() const { return inputSubstitutions_; }
    const std::map<std::string, std::string>& outputSubstitutions() const { return outputSubstitutions_; }
    // MissingMIDIDevices: placeholders of MIDI device modules whose port was
    // missing when the patch was read wait for the name they were saved with.
    void addMissingMIDIInput(const std::string& uid, const std::string& savedTypeId) override;
    void addMissingMIDIOutput(const std::string& uid, const std::string& savedTypeId) override;
    void forgetMissingMIDIInput(const std::string& uid) override { forgetInputSubstitution(uid); }
    void forgetMissingMIDIOutput(const std::string& uid) override { forgetOutputSubstitution(uid); }
    // The MIDI name sets (unique names in use per direction).
    const std::set<std::string>& midiInputNames() const { return midiInputNames_; }
    const std::set<std::string>& midiOutputNames() const { return midiOutputNames_; }

    // DSP settings
    // The instance's new rate and block size go to the open mixer link.
    void audioSettingsChanged(int sampleRate, int blockSize) override;
    // The ReWire mixer side installs itself while it is open (null: closed).
    void setMixer(MixerAudioSettings* mixer) { mixer_ = mixer; }

    // Texts appended to device names of each kind.
    const std::string& inSuffix() const { return inSuffix_; }
    const std::string& outSuffix() const { return outSuffix_; }
    const std::string& duplexSuffix() const { return duplexSuffix_; }

protected:
    // Reads "DSP.cpuOverloadWarning" (percent, default 100) and installs
    // itself as the engine's device control.
    DeviceManager();
    // close(): ends the audio library, deletes bound audio modules and the
    // lists.
    ~DeviceManager() override;

private:
    friend class Singleton<DeviceManager>;

    PlayStopRecord* record(NodletInstance* instance, int operation) const;
    // The instance's record or null, on any thread (DrivenRecords).
    PlayStopRecord* lookup(const NodletInstance* instance) const;
    bool privPlay(PlayStopRecord& r);
    bool privStop(PlayStopRecord& r);
    void startModules(NodletInstance* instance);
    void stopModules(NodletInstance* instance);
    // The name of a placeholder that stands for a missing audio or slave
    // device anywhere in the instance's patch, or "".
    std::string missingAudioDevice(NodletInstance* instance) const;
    // The device the record has claimed and another module acquired, or null.
    DrivingDevice* claimedDevice(const PlayStopRecord& r) const;
    void close();
    // Starts the audio library, again while a JACK server listens that did
    // not take its client (JackServerRetry); answers whether it started.
    bool startAudioLibrary();
    // A MIDI port's record as enumeration and hot-plug build it.
    MIDIDeviceInfo* storeMIDIPort(int32_t id);
    void substitute(const MIDIDeviceInfo& info, const std::string& typeId);

    std::map<NodletInstance*, std::unique_ptr<PlayStopRecord>> instances_;
    std::atomic<NodletInstance*> firstInstance_{nullptr};  // instances_'s first key, for other threads
    DrivenRecords driven_;  // instances_'s records, for the block drivers' threads
    std::map<int32_t, std::unique_ptr<MIDIDeviceInfo>> midiDevices_;
    std::set<std::string> midiInputNames_;
    std::set<std::string> midiOutputNames_;
    std::vector<SlaveDeviceRecord> slaveDevices_;
    std::vector<std::unique_ptr<AudioDeviceRecord>> audioDevices_;
    std::map<std::string, std::string> inputSubstitutions_;
    std::map<std::string, std::string> outputSubstitutions_;
    std::string inSuffix_ = "(in)";
    std::string outSuffix_ = "(out)";
    std::string duplexSuffix_ = "(duplex)";
    double overloadThreshold_ = 0.0;
    bool slaveMode_ = false;
    bool audioLibraryStarted_ = false;
    // Process-wide, as the library is: a later manager of the process finds
    // the same lost client (GUI thread).
    static inline bool jackLost_ = false;
    std::string jackClientName_ = "Nodlet";
    std::string libraryJackName_;  // the audio library's JACK client, as the server named it
    MixerAudioSettings* mixer_ = nullptr;
};

} // namespace tarvik
