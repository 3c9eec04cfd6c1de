#pragma once
#include "rewire-device/ReWireDeviceEntryPoints.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {

// A small mixer of our own: loads the device library with dlopen, binds its
// sixteen entry points and drives the device from an audio thread of its
// own at the pace of real time, while the test's thread is the mixer's main
// thread (open, idle passes, close).
//
// Threads: everything but the audio thread's loop on the test's thread;
// what the audio thread gathered is read under `lock`.
class TestMixerHost {
public:
    struct EntryPoints {
        decltype(&RWDEFGetDeviceNameAndVersion) getDeviceNameAndVersion = nullptr;
        decltype(&RWDEFGetDeviceInfo) getDeviceInfo = nullptr;
        decltype(&RWDEFOpenDevice) openDevice = nullptr;
        decltype(&RWDEFGetEventInfo) getEventInfo = nullptr;
        decltype(&RWDEFGetEventBusInfo) getEventBusInfo = nullptr;
        decltype(&RWDEFGetEventChannelInfo) getEventChannelInfo = nullptr;
        decltype(&RWDEFGetEventControllerInfo) getEventControllerInfo = nullptr;
        decltype(&RWDEFGetEventNoteInfo) getEventNoteInfo = nullptr;
        decltype(&RWDEFSetAudioInfo) setAudioInfo = nullptr;
        decltype(&RWDEFLaunchPanelApp) launchPanelApp = nullptr;
        decltype(&RWDEFIsPanelAppLaunched) isPanelAppLaunched = nullptr;
        decltype(&RWDEFQuitPanelApp) quitPanelApp = nullptr;
        decltype(&RWDEFIdle) idle = nullptr;
        decltype(&RWDEFDriveAudio) driveAudio = nullptr;
        decltype(&RWDEFIsCloseOK) isCloseOK = nullptr;
        decltype(&RWDEFCloseDevice) closeDevice = nullptr;
    };

    explicit TestMixerHost(const std::string& libraryPath);
    ~TestMixerHost();
    TestMixerHost(const TestMixerHost&) = delete;
    TestMixerHost& operator=(const TestMixerHost&) = delete;

    bool isLoaded() const { return bound_; }
    const EntryPoints& entry() const { return entry_; }

    // Device info, open at rate and block size, then the audio thread runs
    // blocks of `frames` requesting `channels` channels with the transport
    // playing at 120 bpm in 4/4. False when the open failed.
    bool open(uint32_t rate, uint32_t frames, uint32_t channels);
    // Stops the audio thread (the device's requested channels then drop
    // at the next idle pass) and closes the device.
    void close();
    // The mixer's new rate and block size: stops the audio thread, tells
    // the device (RWDEFSetAudioInfo) and runs the blocks at the new pace.
    void changeAudio(uint32_t rate, uint32_t frames);
    // One main-thread pass: RWDEFIdle.
    void idle() { entry_.idle(); }
    // Idle passes every 10 ms until pred() holds or ms pass.
    template <class Pred>
    bool idleUntil(Pred pred, int ms);
    // Audio thread: a note on at the next block.
    void sendNote(uint8_t note);

    struct Received {
        uint64_t block;  // index of the block that brought it
        ReWireMidiEvent event;
    };
    std::mutex lock;
    std::vector<float> channel0;  // every block's output of channel 0, in order
    std::vector<Received> midi;
    uint64_t blocks = 0;
    uint64_t noteBlock = 0;  // the block that carried the last note sent, at offset kNoteOffset
    uint32_t targetNotifications = 0;
    static constexpr int32_t kNoteOffset = 5;

private:
    void run();

    void* library_ = nullptr;
    bool bound_ = false;
    EntryPoints entry_;
    uint32_t rate_ = 0;
    uint32_t frames_ = 0;
    uint32_t channels_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> pendingNote_{-1};
    std::thread audio_;
};

template <class Pred>
bool TestMixerHost::idleUntil(Pred pred, int ms)
{
    for (int waited = 0; waited <= ms; waited += 10) {
        idle();
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace tarvik::test
