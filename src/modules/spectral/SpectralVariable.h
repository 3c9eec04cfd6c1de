#pragma once
#include <atomic>
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// A source of one constant in every bin of every frame of its one spectral
// output ("Value"). The frames are refilled only when bin 0 of frame 0 no
// longer holds the value (a new value, or new zeroed frames after a settings
// change), so an unchanged constant costs one read per block. A value that
// is not a number leaves the frames as they are.
class SpectralVariable : public DeclaredNodlet {
public:
    enum Param : int32_t { ParamValue = 0 };

    void process() override;

protected:
    SpectralVariable(const char* typeId, const char* name, SignalType output);

private:
    SignalType output_;
};

class FrequencyVariable : public SpectralVariable {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyVariable";
    FrequencyVariable() : SpectralVariable(kTypeId, "Frequency Variable", SignalFrequency) {}
};

class MagnitudeVariable : public SpectralVariable {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeVariable";
    MagnitudeVariable() : SpectralVariable(kTypeId, "Magnitude Variable", SignalMagnitude) {}
};

} // namespace tarvik
