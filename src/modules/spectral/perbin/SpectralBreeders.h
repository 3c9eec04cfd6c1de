#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Crosses two spectral streams of one type bin by bin: (1 - r) x B + r x A,
// A the first input and r "Breed Ratio"; with "Crazy Genetics" on, r is a
// fresh random weight in 0 .. 1 for every bin of every frame (from the
// real-time-safe generator).
class SpectralBreeder : public DeclaredNodlet {
public:
    enum Param : int32_t { ParamRatio = 0, ParamCrazy = 1 };

    void process() override;

protected:
    SpectralBreeder(const char* typeId, const char* name, SignalType type);

private:
    SignalType type_;
};

class FrequencyBreeder : public SpectralBreeder {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyBreeder";
    FrequencyBreeder() : SpectralBreeder(kTypeId, "Frequency Breeder", SignalFrequency) {}
};

class MagnitudeBreeder : public SpectralBreeder {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeBreeder";
    MagnitudeBreeder() : SpectralBreeder(kTypeId, "Magnitude Breeder", SignalMagnitude) {}
};

// Mirrors every frequency frame about its highest frequency (m - f, m the
// largest bin and at least 0). No parameters, no window.
class FrequencyInversion : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyInversion";
    FrequencyInversion();
    void process() override;
};

} // namespace tarvik
