#pragma once
#include "devices/block/LeftNotes.h"
#include "model/context/Clock.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/midi/MIDICCSource.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

class MIDIDriver;
class NodletInstance;

// The patch module of one MIDI port ("MidiInput_%d", "MidiOutput_%d",
// "MidiVirtual_%d", made by MIDIDeviceFactory).
//
// An input port module (a source, or one of our virtual destinations) has
// one MIDI output: before the graph runs (pre-clock tick) it takes at most
// max(64, ceil(1042 x block / rate)) messages from its driver's ring and
// places them in the block, on consecutive samples in arrival order, or
// with reduce jitter by their arrival time within the last block period;
// its 2048 controller parameters follow or learn incoming controllers.
//
// An output port module (a destination, or one of our virtual sources) has
// one MIDI input: after the graph (post-clock tick) it passes on its
// producers' system exclusive, sends the block's events stamped to their
// offsets, then its own controller changes on the samples after the last
// event (7-bit, or 14-bit as MSB and, for controllers 0-31, LSB).
// Output modules attached to an input module mirror its links (MIDI
// feedback to motorised faders and LED rings).
//
// Threads: construction, init, acquire, release, start, stop, rename,
// attach/detach, DSP changes and destruction on the GUI thread; clockTick
// and process on the block's thread (no lock waited for, no allocation);
// parameterChanged from any thread, never waiting: it tries "MDUV" (the
// pending changes) and "MDUV2" (the overflow), in that order; the block
// thread only tries "MDUV". onNonGuiIdle (instance idle pass) logs what
// the driver had to drop.
class MIDIDevice : public MIDICCSource, public ClockListener, public NonGuiIdleListener {
public:
    static constexpr int32_t kMinEventsPerBlock = 64;
    static constexpr double kJitterBlockDuration = 0.0232;

    // The factory's entry id, the port's device id, its input and output
    // counts (1 or 0) and direction (0 input port, 1 output port).
    MIDIDevice(const std::string& typeId, int32_t deviceId, int32_t numIns, int32_t numOuts, int32_t direction);
    ~MIDIDevice() override;

    bool init(NodletContext* context, DSPInfo* dsp) override;
    void process() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // A step of an edit that changes a cable into or out of the port runs
    // beside the blocks, the port fenced: its ticks leave it meanwhile.
    bool ticksBesideEdits() const override { return true; }
    void preDSPInfoChanged() override;
    void dspInfoChanged() override;
    void acquire() override;
    void release() override;
    void start() override;
    void stop() override;
    // Cleared: the port is missing; the device manager remembers the module
    // for the port's return.
    void setEnabled(bool on) override;
    const void* getPendingEvents(uint64_t& count) override;
    void rename(const std::string& name) override;
    void preSave() override;
    void postLoad() override;
    void parameterChanged(int id, Parameter* parameter) override;
    void configChanged(const std::string& key, const std::string& value) override;
    void onNonGuiIdle() override;

    // MIDI feedback, called on an input port module (GUI thread).
    void attachModule(MIDIDevice* output);
    void detachModule(MIDIDevice* output);
    void addLink(int id, Parameter* listener) override;
    void removeLink(int id, Parameter* listener) override;
    void fireParameterUpdateQueued(Parameter* parameter, ParameterWalk& reached) override;

    static int32_t maxEventsFor(double sampleRate, uint32_t blockSize);

    int32_t getDeviceId() const { return deviceId_; }
    int32_t getDirection() const { return direction_; }
    bool isVirtual() const;
    MIDIDriver* getDriver() const { return driver_; }
    int32_t getMaxEventsPerBlock() const { return maxEvents_; }
    bool reducesJitter() const { return reduceJitter_.load(std::memory_order_relaxed); }
    const std::vector<MIDIDevice*>& attachedOutputs() const { return attachedOutputs_; }
    const std::vector<MIDIDevice*>& attachedTo() const { return attachedTo_; }
    // The input port module's last block time (tests set it to place arrivals).
    void setLastBlockTime(uint64_t ns) { lastBlockTime_ = ns; }

private:
    void processInput();
    void processOutput();
    // The output port's note-offs owed after a step of an edit left it.
    void sendOwedNoteOffs(uint64_t blockHost, double invBlock, double duration);
    void joinClock();
    void leaveClock();
    void registerFeedback(MIDIDevice* output, Parameter* p, Parameter* target);
    void unregisterFeedback(MIDIDevice* output, Parameter* p, Parameter* target);
    bool isController(int id) const { return id >= 0 && id < kControllerCount; }
    // True for an absolute controller of a device with attached outputs.
    bool feedsBack(int id) const;

    const int32_t deviceId_;
    const int32_t numIns_;
    const int32_t numOuts_;
    const int32_t direction_;
    std::string portName_;
    int32_t maxEvents_ = kMinEventsPerBlock;
    MIDIDriver* driver_ = nullptr;
    std::unique_ptr<MIDIDriver> ownedDriver_;
    NodletInstance* instance_ = nullptr;
    std::vector<MIDIDevice*> attachedOutputs_;
    std::vector<MIDIDevice*> attachedTo_;

    // Controller changes of an output port module, by parameter id.
    std::array<double, kControllerCount> pendingValues_{};
    std::bitset<kControllerCount> pending_;   // guarded by "MDUV"
    std::array<double, kControllerCount> overflowValues_{};
    std::bitset<kControllerCount> overflow_;  // guarded by "MDUV2"
    std::array<double, kControllerCount> sendingValues_{};
    std::bitset<kControllerCount> sending_;   // block thread only
    std::mutex changesLock_;                  // "MDUV"
    std::mutex overflowLock_;                 // "MDUV2"

    std::atomic<bool> reduceJitter_{false};
    bool reduceJitterSetting_ = false;
    uint64_t lastBlockTime_ = 0;
    bool renamePending_ = false;
    std::unique_ptr<uint8_t[]> sysexCopy_;
    uint64_t sysexCopyLength_ = 0;
    bool hadClock_ = false;
    // Block thread: the ticks before left the port for a step of an edit.
    bool leftForStep_ = false;
    // Block thread: the input port's messages taken in a block whose walk
    // then left its readers, all owed to them; the stamp of its last tick.
    bool owesAll_ = false;
    uint64_t tickedStamp_ = UINT64_MAX;
    SoundingNotes sounding_;  // the output port's
    Clock* joinedClock_ = nullptr;       // the settings' clock joined, or
    NodletContext* joinedContext_ = nullptr;  // the instance's clock joined
};

} // namespace tarvik
