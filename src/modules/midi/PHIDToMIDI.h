#pragma once
#include "devices/hid/PHIDElementUpdateListener.h"
#include "devices/hid/PHIDManagerListener.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "util/threads/MutexOLD.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace tarvik {

class PHIDDevice;

// "HID Data Extractor (MIDI)": one HID device chosen by the user becomes
// MIDI and parameter values. Axis 0 sends pitch bend (or, like every other
// axis, the control change of its number), buttons send notes; absolute
// axes and buttons also set hidden parameters (one per axis, one per
// button) and relative axes step the parameters linked to theirs, so links
// can follow a joystick or a mouse.
//
// Values arrive on the GUI thread; while processing runs they reach the
// processing thread through a bounded queue under "NHIDTM". Full, the queue
// drops its oldest entry that is not a button release (a lost release would
// leave a note hanging); values beyond one per sample of a block are
// dropped. Both counts are logged by the non-GUI idle pass, never by the
// processing thread, which only tries the lock (a busy queue waits for the
// next block).
//
// Threads: construction, init, parameterChanged, elementUpdated,
// devicesChanged, onNonGuiIdle, start, stop and destruction on the GUI
// thread; process on the processing thread.
class PHIDToMIDI : public DeclaredNodlet,
                   public PHIDElementUpdateListener,
                   public PHIDManagerListener,
                   public NonGuiIdleListener {
public:
    static constexpr const char* kTypeId = "com.tarvik.PHIDToMIDI";
    enum Pin { MIDIOutput };
    enum Param {
        HIDDevice = 0,
        AxisOnePitchBend = 1,
        FixedMIDIMapping = 2,
        FirstAxis = 3,       // 16 axes
        FirstButton = 19,    // 512 buttons
        ButtonsAreTriggers = 10000,
    };
    static constexpr int kAxes = 16;
    static constexpr int kButtons = 512;
    static constexpr size_t kQueueCapacity = 1024;
    static constexpr const char* kNoDevice = "no info yet, device not chosen";

    PHIDToMIDI();
    ~PHIDToMIDI() override;

    bool init(NodletContext* context, DSPInfo* dsp) override;
    void initialize() override { reserveOutput(); }
    void dspInfoChanged() override { reserveOutput(); }
    void prepareSave() override;
    void start() override;
    void stop() override;
    void process() override;

    void elementUpdated(const PHIDElement& element, int32_t flag, int64_t value) override;
    void devicesChanged() override;
    void onNonGuiIdle() override;

    PHIDDevice* attachedDevice() const { return device_; }
    size_t queuedCount();

private:
    // What process() needs of an element, copied: the device may be gone
    // before the entry is taken.
    struct Entry {
        int32_t kind;
        int64_t index;
        bool absolute;
        int64_t minimum;
        int64_t maximum;
        int64_t value;
    };

    void reserveOutput();
    void leaveDevice();
    void selectDevice(int position);
    void announceMapping(const std::string& text);
    void renameParameters();
    void append(const Entry& entry);
    bool translate(const Entry& entry, MIDIEvent& event);

    PHIDDevice* device_ = nullptr;
    std::string deviceIdentity_;
    NodletContext* idleContext_ = nullptr;
    bool joinedManager_ = false;
    bool mappingChanged_ = false;
    uint64_t droppedWhenFull_ = 0;  // GUI thread

    MutexOLD queueLock_{"NHIDTM"};
    std::array<Entry, kQueueCapacity> queue_{};  // under queueLock_
    size_t head_ = 0;                            // under queueLock_
    size_t count_ = 0;                           // under queueLock_
    bool running_ = false;                       // under queueLock_

    // Copies of the flag parameters: written on the GUI thread, read by
    // process (relaxed: each is one independent flag).
    // Values beyond one per sample, for the idle pass to log.
    std::atomic<uint32_t> tooMany_{0};

    // Processing thread only.
    std::array<uint8_t, kAxes> relativeControllers_{};
    int32_t relativePitchBend_ = 0x1FFF;
};

} // namespace tarvik
