#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// "Random": draws a new random value in -1..1 at the rate (Hz) of its first
// input and holds it, or glides to it linearly ("Interpolate between
// values"), times its amplitude input. A rate of 0, not a number, or at or
// above the sample rate gives white noise; a negative rate counts by its
// size. Draws come from the real-time random source.
//
// Threads: process and processSample on the processing thread, which owns
// the run state and reads the parameter at each block or step; the rest on
// the GUI thread while no block runs.
class NodletRandom : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Random";
    enum Pin { Frequency, Amplitude };
    enum OutPin { Output };
    enum Param { Interpolate };

    NodletRandom();

    void nameConnectors() override;
    void stop() override;
    void process() override;
    void processSample() override;

private:
    // Noise rather than held values at this frequency.
    bool noiseAt(double f) const;
    // One held or gliding sample (before the amplitude).
    double next(double f, bool interpolate);
    void resetState();

    double current_ = 0.0;
    double target_ = 0.0;
    int32_t counter_ = 1;
    int32_t holdLength_ = 0;
    double slope_ = 0.0;
    double rememberedFrequency_ = -1.0;
};

} // namespace tarvik
