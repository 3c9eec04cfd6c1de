#pragma once

namespace tarvik {

// Coefficients of the one-pole envelopes and smoothers: c = exp(ln 0.01 / n)
// for a time of n samples, so that a step is followed to within 1 % in n
// samples. Pure functions; any thread.
class OnePoleCoefficient {
public:
    static constexpr double kLn001 = -4.605170185988091;

    // n <= 0 gives 0 (the output follows the input at once); a time that is
    // not a number counts as 0, so no coefficient ever exceeds 1.
    static double forSamples(double n);
    static double forMilliseconds(double ms, double samplesPerMs);
};

} // namespace tarvik
