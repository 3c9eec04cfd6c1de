#pragma once
#include "files/provider/AudioDataProvider.h"
#include "model/context/GuiIdleListener.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace tarvik {

// Passes one to ten channels through unchanged and keeps the latest stretch
// of them ("Size in ms") in a capture buffer that its window's wave view
// draws through the module's data provider. The wave viewer writes every
// block as a ring; the basic wave viewer has two more inputs and writes
// only while its "Capture Gate" is exactly 1.0 (from frame 0 again each time
// the gate opens), and empties the buffer when its "Clear Contents Trigger"
// is exactly 1.0.
//
// The processing side only tries the mutex "WVM" (a busy mutex costs the
// block's capture, never the pass-through); the GUI thread resizes and
// empties the buffer under it, trying every 10 ms, and tells the view about
// new data from its idle passes. A new-data mark stays set until the view
// was told.
//
// Threads: process on the processing thread; parameterChanged on the thread
// that sets a parameter (a size change waits for the next non-GUI idle
// pass); the idle passes, the provider and the rest on the GUI thread.
class WaveViewer : public DeclaredNodlet, public NonGuiIdleListener, public GuiIdleListener {
public:
    using Kind = std::pair<uint32_t, bool>;  // channels, basic
    static constexpr TypeIdFor<Kind> kTypeIds[] = {
        {{1, false}, "com.tarvik.WaveViewer_1"},       {{2, false}, "com.tarvik.WaveViewer_2"},
        {{4, false}, "com.tarvik.WaveViewer_4"},       {{6, false}, "com.tarvik.WaveViewer_6"},
        {{8, false}, "com.tarvik.WaveViewer_8"},       {{10, false}, "com.tarvik.WaveViewer_10"},
        {{1, true}, "com.tarvik.BasicWaveViewer_1"},   {{2, true}, "com.tarvik.BasicWaveViewer_2"},
        {{4, true}, "com.tarvik.BasicWaveViewer_4"},   {{6, true}, "com.tarvik.BasicWaveViewer_6"},
        {{8, true}, "com.tarvik.BasicWaveViewer_8"},   {{10, true}, "com.tarvik.BasicWaveViewer_10"},
    };
    enum Param { SizeMs };
    static constexpr double kMinMs = 1e-5;
    static constexpr double kMaxMs = 360000;
    static constexpr double kDefaultMs = 1000;
    // The capture buffer holds at most this many samples over all channels
    // (256 MB of 64-bit samples): a long size at a high rate is shortened to
    // fit, with a log line, instead of asking for gigabytes.
    static constexpr uint64_t kMaxBufferSamples = uint64_t(32) << 20;

    explicit WaveViewer(uint32_t channels = 1, bool basic = false);
    ~WaveViewer() override;

    void dspInfoChanged() override;
    void nameConnectors() override;
    void process() override;
    void initialize() override;
    void onNonGuiIdle() override;
    void OnIdle(double elapsedMs) override;

    // What the wave view reads (GUI thread).
    AudioDataProvider* provider() const;
    uint32_t channels() const { return channels_; }
    bool isBasic() const { return basic_; }
    uint32_t frames() const { return frames_.load(std::memory_order_relaxed); }
    uint32_t writePosition() const { return writePos_; }
    double capacityMs() const { return capacityMs_.load(std::memory_order_relaxed); }
    // Channel c's frames, null without a buffer. GUI thread.
    const Sample* channelData(uint32_t c) const { return buffer_ ? buffer_.get() + size_t(c) * allocated_ : nullptr; }

private:
    class Provider;
    void resize();
    // A "Size in ms" outside its range goes back at once to the size of the
    // last allocation (the default without one) and its listeners are told,
    // so that a patch writes what the viewer keeps; the sizing that follows
    // brings the buffer to it within its memory. True when it was set back.
    bool keepSizeInRange();
    // Frees the buffer (under the lock).
    void freeBuffer();
    // Takes the lock on the GUI thread, trying every 10 ms.
    void lockFromGui();
    void notifyView();
    void captureRing(uint32_t n);
    bool captureGated(uint32_t n);

    uint32_t channels_;
    bool basic_;
    std::unique_ptr<Sample[]> buffer_;
    uint32_t allocated_ = 0;  // frames per channel in the allocation
    std::atomic<uint32_t> frames_{0};
    std::atomic<double> capacityMs_{0.0};
    uint32_t writePos_ = 0;
    MutexOLD lock_{"WVM"};
    std::unique_ptr<Provider> provider_;
    std::atomic<bool> resizePending_{false};
    std::atomic<bool> newData_{false};
    bool gateOpen_ = false;
    std::atomic<bool> clearRequested_{false};
    double idleMs_ = 0.0;
    bool registeredIdle_ = false;
};

} // namespace tarvik
