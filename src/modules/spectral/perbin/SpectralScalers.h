#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// "Pitch Scaler": moves bin j to read source bin j / Scale, with that bin's
// frequency times Scale; an output bin left silent (or at 0 Hz) repeats the
// output bin below it.
class FrequencyScaler : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.PitchScaler";
    enum Param : int32_t { ParamScale = 0 };

    FrequencyScaler();
    void process() override;

private:
};

// "Magnitude Scaler": every magnitude times Scale, unclamped.
class MagnitudeScaler : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeScaler";
    enum Param : int32_t { ParamScale = 0 };

    MagnitudeScaler();
    void process() override;

private:
};

} // namespace tarvik
