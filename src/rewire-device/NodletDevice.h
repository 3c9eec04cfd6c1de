#pragma once
#include "rewire-device/RealtimeNotes.h"
#include "rewire-device/SlaveAdapterListener.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct trv_ah_client_t;

namespace tarvik {
inline namespace rwdev {

class SlaveAdapter;

// The one object through which the entry points drive the application: it
// chooses the application block size C, runs each mixer block straight
// through (direct mode, the mixer's block is C) or through the block-size
// adapter, owns the link client and the params file, and exchanges one
// application block per request.
//
// Threads: construction, init, the panel calls, flushNotes and destruction
// on the mixer's main thread; driveAudio and slaveCallback on its audio
// thread (the entry points never run the two at once on one object). The
// launched flag and link state are atomics (relaxed: they are reports).
class NodletDevice : public SlaveAdapterListener {
public:
    enum LinkState : int32_t { Running = 0, Stopped = 1 };
    static constexpr int32_t kMaxChannels = link::kMaxAudioChannels;

    // numChannels is clamped to 1..96 (logged).
    NodletDevice(int64_t sampleRate, int64_t maxBuffSize, int32_t numChannels);
    ~NodletDevice() override;
    NodletDevice(const NodletDevice&) = delete;
    NodletDevice& operator=(const NodletDevice&) = delete;

    bool init();
    // One mixer block of n frames; chansActive: the mixer's requested
    // channels (kMaxChannels entries). No input buffers are used.
    void driveAudio(float** in, float** out, int64_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                    std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync, const int32_t* chansActive);
    void slaveCallback(float** in, float** out, int32_t frames, const std::vector<SlaveMidiEvent>& midiIn,
                       std::vector<SlaveMidiEvent>& midiOut, const SyncInfo& sync) override;

    bool isNodletPanelLaunched() const { return launched_.load(std::memory_order_relaxed); }
    bool launchNodletPanel();
    bool shutdownNodletPanel();
    LinkState linkState() const { return LinkState(linkState_.load(std::memory_order_relaxed)); }
    // Main thread: writes what the audio thread noted.
    void flushNotes() { notes_.flush(); }
    RealtimeNotes& notes() { return notes_; }

    // What was negotiated (main thread after init, or the audio thread).
    bool isInitialized() const { return initialized_; }
    int64_t bufferSizeClient() const { return buffSizeClient_; }
    bool isDirectMatch() const { return directMatch_; }
    int32_t numChannels() const { return numChannels_; }
    SlaveAdapter* adapter() const { return adapter_.get(); }
    trv_ah_client_t* agent() const { return agent2_; }
    // Whether the last block found the application's block (audio thread,
    // or another thread once blocks have stopped).
    bool lastBlockFoundApplication() const { return foundApplication_; }

private:
    void initShmPtrs(int64_t frames, int32_t inputs, int32_t outputs);
    void clean();
    void silence(float** out, int64_t frames, const int32_t* chansActive) const;

    std::atomic<int32_t> linkState_{Running};
    link::SlaveSharedInfo* shm_ = nullptr;
    std::unique_ptr<SlaveAdapter> adapter_;
    int64_t lastBuffSizes_[3] = {0, 0, 0};
    std::atomic<bool> launched_{false};
    bool directMatch_ = false;
    bool alwaysUseAdapter_ = false;
    bool initialized_ = false;
    int64_t iter_ = 0;
    const int64_t sampleRate_;
    const int64_t maxBuffSize_;
    int64_t buffSizeClient_ = 512;
    bool shmInitialized_ = false;
    const int32_t numChannels_;
    float* shmChannels_[kMaxChannels] = {};
    trv_ah_client_t* agent2_ = nullptr;
    const uint8_t* lastBlock_ = nullptr;
    bool foundApplication_ = false;
    // The requested channels of the block in progress (audio thread).
    const int32_t* chansActive_ = nullptr;
    RealtimeNotes notes_;
};

} // namespace rwdev
} // namespace tarvik
