#pragma once
#include "platform/rewire/ReWireRecords.h"
#include "model/module/DeclaredNodlet.h"
#include "model/sync/SyncSource.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The patch module of one device of the mixer library (made by the ReWire
// device factory). Its sample outputs carry the device's audio channels,
// its MIDI inputs go to the device's event buses and its MIDI outputs carry
// what the device sends back. Once per block it runs the device, handing it
// a transport: its own, which the device may steer, or the one of the sync
// source it follows. It is a sync source itself.
//
// Settings, read at construction: "ReWireDevices.<device>.AudioChannels"
// (default and limit: the device's channels), ".MIDIChannels" (default 2;
// negative or above 256: none) and ".AutoLaunch" (1, the default: start the
// device's application with the module and quit it with the module).
//
// Threads: construction, init, start, stop, updateMIDIInfo, reportFromIdle
// and destruction on the GUI thread. drive runs on the processing thread
// while the module runs (process, connectListeners) and on the GUI thread
// from the mixer's idle pass while it is stopped; start and stop switch
// between the two through the running flag (release on the GUI side,
// acquire on the other). The processing side neither allocates, logs nor
// waits: what it has to say (slaving changes, drive errors, dropped events,
// new bus information) is left in atomics that reportFromIdle takes.
class ReWireDevice : public DeclaredNodlet, public SyncSource {
public:
    enum Param : int32_t { ParamMIDIInfo = 0 };
    static constexpr uint32_t kInputEventCapacity = 1000;
    static constexpr uint32_t kMaxMIDIPorts = 256;
    static constexpr uint32_t kTicksPerQuarter = 15360;

    // The module's own transport (positions in 1/15360 quarter note, tempo
    // in 1/1000 beat per minute).
    struct Transport {
        double songPosition = 0.0;
        uint32_t tempo = 120000;
        uint16_t numerator = 4;
        uint16_t denominator = 4;
        uint32_t loopStart = 0;
        uint32_t loopEnd = 983040;
        bool loopOn = false;
        bool playing = false;
        bool repositioned = false;
    };

    ReWireDevice(const std::string& typeId, int32_t index, const ReWireDeviceInfo& info, void* handle);
    // Leaves the sync registry, gives the device back to the mixer and quits
    // its application when it launched it.
    ~ReWireDevice() override;

    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }

    // Opens the device when the module has no handle yet; an open failure
    // is shown to the user and leaves the module inactive.
    bool init(NodletContext* context, DSPInfo* dsp) override;
    void start() override;
    void stop() override;
    void process() override;
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    // The per-block hand-out of the transport; drives the device here when
    // no output of the module is connected (nothing pulls it then).
    void connectListeners() override;

    // One exchange with the device for frames samples.
    void drive(uint32_t frames);
    // The mixer's idle pass while the module is active but stopped: one
    // block of the instance's block size. GUI thread.
    void driveWhileStopped();
    // Rebuilds the bus maps and the "MIDI Info" text. GUI thread.
    void updateMIDIInfo();
    // Logs what the processing side left and rebuilds the MIDI information
    // when the device said it changed. GUI thread (the mixer's idle pass).
    void reportFromIdle();

    bool isActive() const { return active_; }
    bool isRunning() const { return running_.load(std::memory_order_acquire); }
    int32_t deviceIndex() const { return index_; }
    void* handle() const { return handle_; }
    const std::string& deviceName() const { return deviceName_; }
    // A copy of the transport; for the thread that drives (and tests).
    Transport transport() const { return transport_; }
    // The MIDI input port that feeds bus b, or -1 (tests and windows).
    int32_t portOfBus(uint32_t bus) const;
    int32_t busOfPort(uint32_t port) const;

private:
    void allocateChannelBuffers();
    void setUpRecords();
    void fillTransport(uint32_t& playMode);
    void gatherMIDIInput();
    // Takes the device's events: MIDI to the outputs, transport requests
    // into requested, a jump and its target.
    void readOutputEvents(bool& jumped, double& jumpTarget, Transport& requested);
    void fillSyncInfo();
    bool anyOutputConnected() const;

    const int32_t index_;
    const std::string deviceName_;
    ReWireDeviceInfo info_;
    void* handle_;
    uint32_t audioChannels_ = 0;
    uint32_t midiPorts_ = 0;
    bool autoLaunch_ = true;

    std::vector<float> channelBuffers_;
    ReWireDriveInput in_{};
    ReWireDriveOutput out_{};
    std::array<ReWireEvent, kInputEventCapacity> inEvents_{};
    std::vector<ReWireEvent> outEvents_;
    uint32_t renderedBefore_[ReWireDriveInput::kChannels / 32] = {};

    // Bus maps; written by updateMIDIInfo, read by drive.
    std::array<std::atomic<int16_t>, kMaxMIDIPorts> portToBus_;
    std::array<std::atomic<int16_t>, kMaxMIDIPorts> busToPort_;

    Transport transport_;
    bool slaved_ = false;
    bool slavedBefore_ = false;
    bool active_ = false;
    std::atomic<bool> running_{false};
    bool handOutDrove_ = false;
    double samplePosition_ = 0.0;

    // Left by the processing side for reportFromIdle.
    std::atomic<int32_t> slavingReport_{0};  // 1 now slaved, 2 now free running
    std::atomic<int32_t> driveError_{0};
    std::atomic<bool> driveFailed_{false};
    std::atomic<uint32_t> droppedEvents_{0};
    std::atomic<bool> midiInfoChanged_{false};
};

} // namespace tarvik
