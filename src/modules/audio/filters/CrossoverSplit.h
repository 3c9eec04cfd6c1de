#pragma once
#include "model/module/Sample.h"

#include <cstdint>

namespace tarvik {

// Splits a signal into a low and a high band with allpass pairs: low is half
// the sum, high half the difference of the two paths. Type 0 is a first-order
// split (one allpass against the straight path: low + high = input exactly);
// type 1 a fifth-order Butterworth split (a second- against a third-order
// allpass).
//
// Crossover frequencies are limited to 0..just below half the sample rate
// (type 1: at least 0.25 Hz; not a number counts as the lowest), and a signal
// sample that is not finite enters as 0.
//
// Threads: setSampleRate and reset on the GUI thread while processing is
// stopped; process, step and setType on the processing thread.
class CrossoverSplit {
public:
    void setType(int32_t type) { type_ = type; }
    int32_t getType() const { return type_; }
    // Also clears every state and sets the first-order coefficient for 0.5 Hz.
    void setSampleRate(double sampleRate);
    // Clears every state; the fifth-order coefficients are computed again at
    // the next sample.
    void reset();

    // First-order type: the coefficient is taken at samples 0, 8, 16, ...;
    // fifth order: the frequency is read at sample 0.
    void process(const Sample* x, const Sample* f, Sample* low, Sample* high, uint32_t count);
    void step(Sample x, Sample f, Sample& low, Sample& high);

    // The first-order coefficient for frequency f (about tan(pi f T - pi/4)).
    double firstOrderCoefficient(double f) const;
    // Times the fifth-order coefficients were computed (tests).
    uint64_t fifthOrderUpdates() const { return fifthUpdates_; }

private:
    void firstOrder(double h, Sample& low, Sample& high);
    void updateFifthOrder(double f);
    void fifthOrder(double h, Sample& low, Sample& high);

    int32_t type_ = 0;
    double period_ = 1.0 / 44100.0;
    double nyquist_ = 22050.0;

    Sample apOut_ = 0;
    Sample apIn_ = 0;
    double coefficient_ = 0.0;

    bool fifthValid_ = false;
    double lastFrequency_ = 0.0;
    double a1_ = 0, a2_ = 0, a3_ = 0;
    double b1_ = 0, b2_ = 0;
    Sample h1_ = 0, h2_ = 0, h3_ = 0;
    Sample y21_ = 0, y22_ = 0;
    Sample y31_ = 0, y32_ = 0, y33_ = 0;
    uint64_t fifthUpdates_ = 0;
};

} // namespace tarvik
