#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Two sample-counting clocks switched on and off by "Activate". Both restart
// on a reset trigger (input 1 exactly 1.0), on being switched on and on every
// stop; the length n is |input 0| cut toward zero (NaN counts as 0, values
// past the 64-bit range saturate). While off they output zeros and keep
// their count.
//
// Threads: process and processSample on the processing thread, which owns
// the counter; parameterChanged and stop set the pending restart (an atomic)
// on the thread that changes the parameter or stops processing.
class SampleClock : public DeclaredNodlet {
public:
    enum Pin { Length, Reset };
    enum OutPin { Output };
    enum Param { Activate };

    void stop() override;
    void process() override;
    void processSample() override;

    // Processing thread (or tests between blocks).
    int64_t counter() const { return counter_; }

    static int64_t lengthOf(Sample x);

protected:
    SampleClock(const char* typeId, const char* name, const char* lengthPin, const char* outputPin);
    // One sample while active: the restart (if any) is already taken.
    virtual Sample tick(Sample length, bool restart) = 0;

    int64_t counter_ = 0;

private:
    Sample run(Sample length, Sample reset);

    std::atomic<bool> restartPending_{false};
};

// "Trigger Clock": a one-sample 1.0 every n samples, the first n samples
// after a restart; n of 0 or 1 triggers on every sample.
class TriggerClock : public SampleClock {
public:
    static constexpr const char* kTypeId = "com.tarvik.TriggerClock";
    TriggerClock();

private:
    Sample tick(Sample length, bool restart) override;
};

// "Gate Clock": 1.0 for n samples after each restart, then 0.0 until the
// next; an unconnected length input keeps the gate closed.
class GateClock : public SampleClock {
public:
    static constexpr const char* kTypeId = "com.tarvik.GateClock";
    GateClock();

private:
    Sample tick(Sample length, bool restart) override;
};

} // namespace tarvik
