#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Sanitizer": copies one signal and replaces every sample that is not a
// normal finite number (zeros of either sign, subnormals, infinities, NaNs)
// by +0.0. The test looks at the exponent bits only.
//
// Threads: process and processSample on the processing thread.
class Sanitizer : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Sanitizer";
    enum Pin { Signal };
    enum OutPin { Output };
    Sanitizer();

    void process() override;
    void processSample() override;

    // x when its exponent field is neither all zeros nor all ones, else +0.
    static Sample clean(Sample x);
};

} // namespace tarvik
