#pragma once
#include "modules/math/MathNodlet.h"

namespace tarvik {

// "WaveFolder": folds its input back into the range between two threshold
// signals, sample by sample (at most eight reflections; a value still
// outside, or any value after the eighth, ends on the threshold of its
// sign), and with "Rescale output" maps the thresholds to -1 and 1. Runs
// blocks and single steps; keeps no state between samples.
//
// Threads: process and processSample on the processing thread, reading the
// switch through the parameter.
class WaveFolder : public MathNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.WaveFolder";
    enum Pin { Input, Minimum, Maximum };
    enum OutPin { Output };
    enum Param { Rescale };

    WaveFolder();

    void process() override;
    void processSample() override;

    static double fold(double x, double lo, double hi, bool rescale);
};

} // namespace tarvik
