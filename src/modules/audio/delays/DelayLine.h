#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "util/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

// Delays one audio signal by a number of samples read sample by sample from
// a second input (variant 0, "com.tarvik.DelayLine") or set in milliseconds
// by a parameter (variant 1, "com.tarvik.DelayLine2"). The delayed value is
// read from a ring of a power-of-two size with one of six interpolations;
// the ring grows when a longer delay is asked for, up to the size the
// longest delay of the pin's range [0, 4194304] needs. Processing only asks
// for the larger ring: the idle pass makes it, the next block swaps it in
// (it starts silent) and hands the old one back to the idle pass to free.
// Until then a longer delay reads the longest one the ring holds. A trigger
// of exactly 1.0 clears the ring at once, or defers the clearing to the idle
// pass (the output is silent until then).
//
// Threads: process and processSample on a processing thread, each under a
// try-lock of "NDL" (a busy mutex gives silence); onNonGuiIdle on the GUI
// thread takes "NDL" with a polite try-lock loop to clear, and exchanges
// rings with processing through the atomic slots grownRing_ and
// retiredRing_ without it; the parameters are read at each block or step
// start; initialize, start, stop and dspInfoChanged while no block runs.
class DelayLine : public DeclaredNodlet, public NonGuiIdleListener {
public:
    // By variant.
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.DelayLine"}, {1, "com.tarvik.DelayLine2"}};
    // Variant 1 has no delay input: its trigger is input 1.
    enum Pin { AudioInput, DelayLength, ClearTrigger };
    enum OutPin { Output };
    enum Param { InterpolationType, DelayTime, ImmediateClearing };

    enum Interpolation : int32_t {
        Truncation = 0,
        Rounding = 1,
        Linear = 2,
        Spline4 = 3,
        Hermite4 = 4,
        Spline6 = 5,
    };
    static constexpr uint32_t kInitialSize = 131072;
    // The largest delay taken from the delay input.
    static constexpr double kMaxDelay = 4194304.0;
    // The ring that kMaxDelay needs with the widest interpolation.
    static constexpr uint32_t kMaxSize = 8388608;

    // variant 0: delay from input 1; 1: delay from parameter 1.
    explicit DelayLine(int32_t variant = 0);
    ~DelayLine() override;

    void initialize() override;
    void start() override;
    void stop() override;
    void process() override;
    void processSample() override;
    void onNonGuiIdle() override;

    int32_t getVariant() const { return variant_; }
    // 0 while there is no ring (before initialise, after stop).
    uint32_t ringSize() const { return ring_ ? ring_->size : 0; }
    // Variant 1: the delay the parameter asks for at the current rate.
    double delayInSamples() const;
    bool isClearPending() const { return clearPending_.load(std::memory_order_acquire); }
    MutexOLD& getMutex() { return mutex_; }

private:
    struct Ring {
        explicit Ring(uint32_t size);
        std::unique_ptr<Sample[]> samples;
        uint32_t writeIndex;
        uint32_t mask;
        uint32_t size;
    };

    void ensureRing();
    // Processing: swaps in a ring the idle pass made.
    void takeGrownRing();
    // Idle pass: frees a retired ring and makes the one asked for.
    void serveGrowth();
    void dropSpareRings();
    void zeroRing();
    int triggerInput() const { return variant_ == 0 ? ClearTrigger : DelayLength; }
    int32_t interpolation() const;
    // Writes x and reads the sample delayed by D with the interpolation.
    Sample writeAndRead(Sample x, double delay, int32_t interpolation);

    std::unique_ptr<Ring> ring_;
    // Size of ring_, for the idle pass (0: none).
    std::atomic<uint32_t> ringSize_{0};
    // Ring size the processing asked for (0: none).
    std::atomic<uint32_t> wantedSize_{0};
    // Made by the idle pass, taken by processing.
    std::atomic<Ring*> grownRing_{nullptr};
    // Given back by processing, freed by the idle pass.
    std::atomic<Ring*> retiredRing_{nullptr};
    int32_t variant_;
    std::atomic<bool> clearPending_{false};
    bool registeredIdle_ = false;
    MutexOLD mutex_{"NDL", false};
};

} // namespace tarvik
