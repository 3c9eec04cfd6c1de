#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Gates on a sample signal: a gate begins where input 0 rises above 0 and
// ends where it falls to 0 or below (NaN is low); a reset is input 1 at
// exactly 1.0 (NaN is none). A gate that passes is output for its whole
// length at the value of its first sample.

// "Gate/Trigger Divider": lets every "Divide by"-th gate through. A change
// of "Divide by" restarts the count.
//
// Threads: processing owns the count; parameterChanged only marks the
// restart (an atomic) that the next block or step takes.
class GateTriggerDivider : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.GateTriggerDivider";
    enum Pin { GateIn, Reset };
    enum OutPin { Output };
    enum Param { DivideBy };

    GateTriggerDivider();

    void process() override;
    void processSample() override;

private:
    Sample run(Sample g, Sample r, int32_t divisor);
    int32_t takeDivisor();

    int32_t edgeCount_ = 0;
    Sample value_ = 0;
    bool armed_ = true;
    std::atomic<bool> countReset_{false};
};

// "Gate/Trigger Sequencer": one step per incoming gate through the steps
// from "Start Point" to "End Point" (downward when the start lies above the
// end), wrapping to the start; the gate passes on steps that are on.
//
// Threads: processing owns the sequence; it reads the step switches and the
// range from the parameters (relaxed loads) and publishes the current step
// in an atomic that the panel reads on the GUI thread. Its panel is
// registered by type id (the base createGUI makes it).
class GateTriggerSequencer : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{32, "com.tarvik.GateTriggerSequencer_32"}};
    enum Pin { GateIn, Reset };
    enum OutPin { Output };

    explicit GateTriggerSequencer(int32_t steps = 32);

    void process() override;
    void processSample() override;

    int32_t stepCount() const { return steps_; }
    // The parameter ids of the range; the step switches are 0 .. n-1.
    int startPointId() const { return steps_; }
    int endPointId() const { return steps_ + 1; }
    // The 0-based step being played (any thread).
    int32_t currentStep() const { return current_.load(std::memory_order_relaxed); }
    bool stepOn(int32_t step) const { return param(step).flag(); }

private:
    struct Range {
        int32_t start, end;
    };
    Range range() const;
    Sample run(Sample g, Sample r, Range range, int32_t& current);

    int32_t steps_;
    Sample value_ = 0;
    bool armed_ = true;
    std::atomic<int32_t> current_{0};
};

} // namespace tarvik
