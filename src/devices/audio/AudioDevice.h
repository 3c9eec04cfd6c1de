#pragma once
#include "devices/block/BlockFrame.h"
#include "devices/manager/DeviceUse.h"
#include "devices/manager/DrivingDevice.h"
#include "model/context/GuiIdleListener.h"
#include "model/module/Nodlet.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class DSPInfo;
class JackStream;
class NodletInstance;
class Semaphore;

// The patch module of one audio interface. Its sample inputs go to the
// interface's output channels, its sample outputs carry the interface's
// input channels. While the patch plays in real time the module owns the
// interface's stream (32-bit float, interleaved, block-size buffers, dither
// off), and every callback of the stream is one block of the patch through
// BlockFrame: the input de-interleaved into the module's outputs, which are
// then marked done for the block (a reader on any thread takes them as they
// are and never evaluates the module), the DSP workers woken, then the
// module evaluated for the block by the engine: its inputs pulled and summed
// (cables from worker-processed producers last), process() interleaving them
// into the output, meters updated while monitored; then the block's load
// reported. The output buffer is zeroed whenever a callback does not
// complete a block (graph lock busy, module crashed, exception, unexpected
// buffer size).
//
// Sample rates: with "always use device sample rate" the patch follows the
// interface when its stream starts (the DSP settings switched without a
// restart); otherwise the stream keeps the patch's rate and the back end
// converts. A rate change the device reports later is handed to the GUI
// thread as instance event 4 (with the policy) or only announced by OSC.
//
// Threads: construction, initialize, acquire, release, configChanged and
// destruction on the GUI thread; onPlay and onStop on the GUI thread under
// the instance's "psr" lock (onPlay waits up to 10 s for the first callback
// on "AudioDevice"); the stream callback on the audio driver's thread (no
// lock waited for, no allocation, no logging: its lines reach the log as
// instance events); rate notifications on the reporting thread.
//
// A stream whose server went away (the audio library reports it inactive,
// or no callback came for kStallMs) is noticed on the GUI thread's idle
// round: reported once, and playback stops. A JACK client whose server
// went away while stopped is noticed there too: reported the same way and
// closed, and the next Play opens a new one of the same name (the same
// ports, the remembered connections). Closing a stream never waits more
// than kCloseTimeoutMs on the driver: a close that does not return is
// left behind on a helper thread and the device manager restarts the audio
// library before the next Play. A JACK device's client is only silenced at
// Stop (also for an offline run or a DSP change) and closed on release, so
// its ports keep their names and connections.
class AudioDevice : public Nodlet, public DrivingDevice, private BlockIO, private GuiIdleListener {
public:
    static constexpr uint32_t kStartTimeoutMs = 10000;
    static constexpr uint32_t kCloseTimeoutMs = 1000;
    static constexpr uint32_t kStallMs = 2500;
    // At Stop a shorter gap counts (a block lasts milliseconds): wrongly
    // taken, it only makes the next Play start the library anew.
    static constexpr uint32_t kStopStallMs = 250;
    // The message the user gets when the server went away while playing,
    // and while stopped.
    static const char* const kServerLostText;
    static const char* const kServerLostWhileStoppedText;

    // The factory's entry id, the device's index in the device manager's
    // list and its channel counts and kind.
    AudioDevice(const std::string& typeId, int32_t deviceIndex, int32_t numIns, int32_t numOuts, int32_t kind);
    ~AudioDevice() override;

    // Within a callback: the module's inputs, pulled for the block, into
    // the interface's output. Outside one (a timer drives the patch): the
    // module's outputs are silence.
    void process() override;
    void initialize() override;
    void acquire() override;
    void release() override;
    void configChanged(const std::string& key, const std::string& value) override;

    // DrivingDevice.
    bool onPlay() override;
    bool onStop() override;
    bool isDriving() const override { return isPlaying(); }

    // OSC receive thread: the class-wide policy (AudioDeviceSettings).
    static void oscSettingChanged(const std::string& name, uint32_t value);

    // One callback of the stream: frames of interleaved float input and
    // output. Audio driver thread (tests call it directly on an acquired
    // module that is not playing). Always answers 0 (go on).
    int audioCallback(const float* input, float* output, unsigned long frames);
    // The rate callback of the sample-rate layer; rate is the device's.
    static void onDeviceSampleRateChanged(int32_t rate, void* module);
    // Where a rate notification is announced (the OSC creator message
    // "/AudioDevice/SampleRate" with the module's UID); none by default.
    // Set once at start-up; called on the notification thread.
    using RateAnnouncer = void (*)(const std::string& uid, int32_t rate);
    static void setRateAnnouncer(RateAnnouncer announcer);
    static RateAnnouncer installedRateAnnouncer();

    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }
    bool hasCrashed() const { return crashed_.load(std::memory_order_acquire); }
    const std::string& label() const { return label_; }
    int32_t getDeviceIndex() const { return deviceIndex_; }
    double getLoadFactor() const { return loadFactor_; }
    // Blocks skipped so far because the graph lock was busy.
    uint64_t busyBlocks() const { return busyBlocks_.load(std::memory_order_relaxed); }

private:
    // Play's steps: the rate the settings ask for, the audio library's
    // stream, and starting what was opened.
    void applyRateSettings();
    bool openLibraryStream(const DSPInfo& dsp);
    bool startOpened(const DSPInfo& dsp, bool opened);
    // BlockIO: the interface's input into the module's outputs, and the
    // module's inputs into the interface's output.
    void blockInput(uint64_t stamp) override;
    void blockOutput(uint64_t stamp) override;
    void fadeOutput(bool in) override;

    void reportPaError(const char* operation, int error);
    void postErrorLine(const char* text, const char* detail);
    void zeroOutput(float* output, unsigned long frames) const;
    void closeStream();
    // A JACK device plays through a client of its own, kept from Play to
    // Play while the module holds the device (JackStream).
    bool openOwnJack(const DSPInfo& dsp);
    // Closes it within kCloseTimeoutMs, else abandons it as closeStream()
    // does the audio library's.
    void closeJack(std::unique_ptr<JackStream> stream);
    void reportStreamError(const std::string& text);
    // GUI idle round: notices a stream that stopped running.
    void OnIdle(double elapsedMs) override;
    // A JACK client whose server went away while stopped: closed, and the
    // user told as while playing.
    void closeLostWhileStopped();
    // Whether the stream stopped running: the library says so, or no
    // callback came for stallMs.
    bool streamLost(uint32_t stallMs) const;

    NodletInstance* instance_ = nullptr;
    std::atomic<bool> playing_{false};
    const int32_t deviceIndex_;
    const int32_t kind_;
    void* stream_ = nullptr;  // the audio library's stream
    std::unique_ptr<JackStream> jack_;  // or the JACK client of our own
    int32_t inputDevice_ = -1;
    int32_t outputDevice_ = -1;
    const uint32_t numIns_;
    const uint32_t numOuts_;
    std::atomic<bool> firstCallback_{true};
    std::atomic<bool> crashed_{false};
    std::string label_;
    std::unique_ptr<Semaphore> startSemaphore_;  // "AudioDevice"
    DeviceUse use_;
    std::vector<float> loads_;
    std::atomic<bool> starting_{false};
    bool differentDevices_ = false;
    std::atomic<int32_t> rateNotifications_{0};
    double loadFactor_ = 0.0;
    double overloadThreshold_ = 1.0;
    // The callback's buffers while BlockFrame runs (driving thread only).
    const float* callbackInput_ = nullptr;
    float* callbackOutput_ = nullptr;
    bool inCallback_ = false;
    std::atomic<uint64_t> busyBlocks_{0};
    bool busyReported_ = false;  // callback thread: one line per busy streak
    std::atomic<uint64_t> lastCallbackNs_{0};  // host time of the last callback (relaxed)
    bool idleListening_ = false;
    bool lossHandled_ = false;  // GUI thread: one report per lost stream
    bool lostStream_ = false;   // GUI thread: the idle round found the stream lost
};

} // namespace tarvik
