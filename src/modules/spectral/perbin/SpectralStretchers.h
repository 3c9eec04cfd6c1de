#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// The stretchers sample a frame at K = N x Stretch points (at least 1) and
// join the points by straight lines. Both keep K (and the magnitude
// stretcher its segment length S = N / K) from the parameter and the bin
// count.
class SpectralStretcher : public DeclaredNodlet {
public:
    enum Param : int32_t { ParamStretch = 0 };

    void dspInfoChanged() override;

    int32_t points() const { return points_; }

protected:
    SpectralStretcher(const char* typeId, const char* name, SignalType type);
    PortSet<SpectralPorts>& ports() { return type_ == SignalFrequency ? frequencyPorts() : magnitudePorts(); }

    std::atomic<int32_t> points_{1};

private:
    void derive();
    SignalType type_;
};

// "Frequency Stretcher": points at multiples of the float step N / K.
class FrequencyStretcher : public SpectralStretcher {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyStretcher";
    FrequencyStretcher() : SpectralStretcher(kTypeId, "Frequency Stretcher", SignalFrequency) {}
    void process() override;
};

// "Magnitude Stretcher": whole segments of S bins; the bins from K x S up,
// which no segment reaches, are written as 0.
class MagnitudeStretcher : public SpectralStretcher {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeStretcher";
    MagnitudeStretcher() : SpectralStretcher(kTypeId, "Magnitude Stretcher", SignalMagnitude) {}
    void process() override;
};

} // namespace tarvik
