#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>

namespace tarvik {

// "Smoother": a one-pole low-pass that follows a step of its input to within
// 1 % in "Time" milliseconds. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged stores the coefficient (a relaxed atomic the next block or
// step takes) on the thread that sets "Time"; stop and dspInfoChanged on the
// GUI thread while processing is stopped.
class Smoother : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Smoother";
    enum Pin { Signal };
    enum OutPin { Output };
    enum Param { Time };

    Smoother();

    void dspInfoChanged() override;
    void process() override;
    void stop() override;
    void processSample() override;

    double coefficient() const { return coefficient_.load(std::memory_order_relaxed); }
    double state() const { return state_; }

private:
    void updateCoefficient();

    std::atomic<double> coefficient_{0.0};
    double state_ = 0.0;
};

} // namespace tarvik
