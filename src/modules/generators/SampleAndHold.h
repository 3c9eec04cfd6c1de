#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Sample and Hold": takes its signal input whenever the trigger input makes
// the chosen transition (rising: to above 0, falling: to below 0, either: any
// change of sign) and holds it until the next. Rising and falling need the
// trigger back on the other side (zero included) before the next take. It is
// made armed, so the first qualifying trigger takes at once; the held value
// survives stop and start.
//
// Threads: process and processSample on the processing thread, which owns
// the held value, the arming and the direction; parameterChanged on any
// thread, which only asks the processing thread to reset the direction.
class SampleAndHold : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SampleAndHold";
    enum Pin { Signal, Trigger };
    enum OutPin { Output };
    enum Param { TriggerType };
    enum Edge : int32_t { Rising = 0, Falling = 1, Either = 2 };

    SampleAndHold();

    void process() override;
    void processSample() override;

private:
    // Applies one trigger sample; the held value after it.
    double step(int32_t edge, double x, double t);
    void takeDirectionReset();

    double held_ = 0.0;
    bool armed_ = true;
    int32_t direction_ = 1;
    std::atomic<bool> directionReset_{false};
};

} // namespace tarvik
