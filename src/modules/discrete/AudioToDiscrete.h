#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

#ifdef NODLET_DISCRETE

namespace tarvik {

// "Audio To Discrete": samples its audio input into value events, either at
// every change of the sample value or once per block (the block's sample of
// smallest or largest magnitude, or its average), optionally only when that
// value differs from the last one sent. Block-wise values go out at offset 0.
// "Differs" is an ordered comparison, so a NaN never differs from anything.
//
// Threads: parameterChanged on any thread (the sampling type as one atomic
// int, read once per block); process and start on the processing thread,
// never at the same time.
class AudioToDiscrete : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.discrete.AudioToDiscrete";
    enum Param { SamplingType };
    enum Mode : int32_t {
        AllChanges,
        Minimum,
        MinimumIfDifferent,
        Maximum,
        MaximumIfDifferent,
        Average,
        AverageIfDifferent,
    };
    // The last value sent right after a start: the largest finite double.
    static constexpr double kStartValue = 1.7976931348623157e308;

    AudioToDiscrete();

    void start() override;
    void process() override;

private:
    void emit(double value, uint32_t offset);

    double lastValue_ = kStartValue;
};

} // namespace tarvik

#endif
