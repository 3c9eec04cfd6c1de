#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Pulse": a band-limited impulse train, the sum of the first N harmonics
// of f in cosine phase, peaking at the amplitude; sin((2N+1)x)/sin(x) read
// from the shared 512-point sine table. Frequency, amplitude and harmonics
// come from inputs 0 to 2, sample by sample.
//
// Threads: process and processSample on the processing thread; stop on the
// GUI thread while no block runs.
class PulseGenerator : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Pulse";
    enum Pin { Frequency, Amplitude, Harmonics };
    enum OutPin { Output };

    PulseGenerator();

    void nameConnectors() override;
    void process() override;
    void stop() override;
    void processSample() override;

    double phase() const { return phase_; }

private:
    // One output for the phase, then the phase moved by increment.
    static double tick(double& phase, double f, double amplitude, double harmonics, double increment);

    double phase_ = 0.0;
};

} // namespace tarvik
