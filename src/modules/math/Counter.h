#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/math/MathNodlet.h"

#include <atomic>

namespace tarvik {

// "Counter": counts from "Min Value" up to "Max Value", one step every
// period (input 0, in samples), wrapping to the minimum after the maximum;
// input 1 resets it to the minimum. The audio form writes the count at every
// sample (a reset input whose whole part is 1 holds it at the minimum); the
// discrete form (64-bit build) sends one event per change and starts
// counting once a period has arrived. Its window holds CounterGUI.
//
// A new counter stands at the minimum: the audio form puts out the minimum
// for the first period, the discrete form's first step sends the minimum, so
// the count never shows a value below the minimum.
//
// Threads: parameterChanged on the GUI thread or, through "min_set" and
// "max_set", on the OSC receive thread (it may clamp the count); process and
// processSample on the processing thread. The count and the bounds are
// relaxed atomics: a clamp racing a step leaves one of the two.
class Counter : public MathNodlet {
public:
    // By whether it is the discrete form.
    static constexpr TypeIdFor<int> kTypeIds[] = {{0, "com.tarvik.Counter"}, {1, "com.tarvik.discrete.Counter"}};
    enum Pin { Period, Reset };
    enum OutPin { Value };
    enum Param { MinValue, MaxValue };

    explicit Counter(int discrete = 0);

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    int count() const { return count_.load(std::memory_order_relaxed); }

private:
    // One counting step.
    void step();
    // One more sample since the last step.
    void countSample();
    // One sample of the audio form: count, reset and step; returns the count.
    int advance(double reset);
    void passSamples(uint32_t from, uint32_t to);

    std::atomic<int> minimum_{1};
    std::atomic<int> maximum_{16};
    std::atomic<int> count_{0};
    int sampleCounter_;
    int period_ = 1;
    bool periodKnown_ = false;
    // No step taken yet (discrete form): the first step lands on the minimum.
    bool fresh_;
    bool initialised_ = false;
    int discrete_;
};

} // namespace tarvik
