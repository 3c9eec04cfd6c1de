#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace tarvik {

// "Variable" and "Variable (Int)": put out their one parameter "Value" as a
// constant sample signal, or (discrete forms, 64-bit build) as one value
// event at offset 0 of the first block after each change, after each start
// and after an output cable was attached again.
//
// Threads: parameterChanged on whichever thread moved "Value" (GUI, OSC
// receive, a processing thread through links) and stores the value in an
// atomic (relaxed: one number on its own) that process reads at each block;
// stop and connectionStateChanged reset the emitted markers on the
// processing side while no block of the module runs.
class Variable : public DeclaredNodlet {
public:
    // By (integer, discrete).
    static constexpr TypeIdFor<std::pair<bool, int>> kTypeIds[] = {
        {{false, 0}, "com.tarvik.Variable"},
        {{true, 0}, "com.tarvik.VariableInt"},
        {{false, 1}, "com.tarvik.discrete.Variable"},
        {{true, 1}, "com.tarvik.discrete.VariableInt"},
    };
    enum OutPin { Output };
    enum Param { Value };

    explicit Variable(bool integer = false, int discrete = 0);

    void parameterChanged(int id, Parameter* p) override;
    void process() override;
    void processSample() override;
    void stop() override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;

    double currentValue() const { return value_.load(std::memory_order_relaxed); }

private:
    void resetEmitted();

    bool integer_;
    int discrete_;
    std::atomic<double> value_{0.0};
    std::atomic<int32_t> intValue_{0};
    double lastEmitted_;
    int32_t lastEmittedInt_;
};

} // namespace tarvik
