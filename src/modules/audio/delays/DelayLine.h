#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterPath.h"
#include "model/module/TypeIdFor.h"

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
// (it starts silent) and the idle pass frees the old one. Until then a
// longer delay reads the longest one the ring holds. A trigger of exactly
// 1.0 clears the ring at once, or defers the clearing to the idle pass,
// which hands over a fresh silent ring (the output is silent until the
// block that takes it).
//
// Threads: process and processSample on a processing thread; they take the
// newest ring at their start and never wait. onNonGuiIdle on the GUI thread
// makes and frees rings; the rings pass between the two through a HandOver,
// the requests (a size, a clearing) through atomics. The parameters are
// read at each block or step start; initialize, start, stop and
// dspInfoChanged while no block runs.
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
    uint32_t ringSize() const { return ring_.current() ? ring_.current()->size : 0; }
    // Variant 1: the delay the parameter asks for at the current rate.
    double delayInSamples() const;
    bool isClearPending() const { return clearPending_.load(std::memory_order_acquire); }

private:
    struct Ring {
        explicit Ring(uint32_t size);
        std::unique_ptr<Sample[]> samples;
        uint32_t writeIndex;
        uint32_t mask;
        uint32_t size;
    };

    void ensureRing();
    // Processing: the newest ring the idle pass handed over (null: none).
    Ring* takeRing();
    // Idle pass: frees the rings processing left and makes the one asked
    // for (larger, or silent after a deferred clearing).
    void serveRequests();
    // While no block runs: no ring, no request.
    void dropRing();
    static void zeroRing(Ring& ring);
    int triggerInput() const { return variant_ == 0 ? ClearTrigger : DelayLength; }
    int32_t interpolation() const;
    // Writes x and reads the sample delayed by D with the interpolation.
    Sample writeAndRead(Ring& ring, Sample x, double delay, int32_t interpolation);

    HandOver<Ring> ring_;
    // Size of the newest ring handed over (GUI thread; 0: none).
    uint32_t offeredSize_ = 0;
    // Ring size the processing asked for (0: none).
    std::atomic<uint32_t> wantedSize_{0};
    int32_t variant_;
    // Set by processing (release) for a deferred clearing; cleared by the
    // idle pass (release) after it handed over the silent ring, so a block
    // that reads it false (acquire) takes that ring.
    std::atomic<bool> clearPending_{false};
    bool registeredIdle_ = false;
};

} // namespace tarvik
