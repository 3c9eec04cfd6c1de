/*
 * Passes the signal through four tanh stages in series, with the fourth fed back to the input.
 * tuning turns cutoff and resonance into a stage gain and a feedback amount, and tick advances the
 * stages twice per sample with them. The state in d_ carries over between samples, blocks and
 * steps.
 */
#include "modules/audio/filters/LadderFilter.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tarvik {

namespace {
// Thermal voltage scaling of the stages' tanh.
constexpr double kThermal = 0.000025;
} // namespace

LadderFilter::LadderFilter()
{
    declare(kTypeId, "Ladder Filter").window(GUINone).removeFlags(FlagPresets).addFlags(FlagStepByStep);
    pins(SignalSample, {"", "", "Resonance [0, 1.0]"}, {""});
}

void LadderFilter::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Cutoff].name = AudioModuleText::withRange("Cutoff Frequency Input (Hz)", dsp().nyquist);
}

LadderFilter::Tuning LadderFilter::tuning(double cutoffHz, double resonance) const
{
    const double r = ModuleMath::clampOr(resonance, 0.0, 0.994, 0.0);
    const double c = ModuleMath::clampOr(cutoffHz, 0.0, static_cast<double>(dsp().nyquistFloat), 0.0);
    const double fc = c * (1.0 / dsp().sampleRate);
    const double fc2 = fc * fc;
    // The factor 40000 is 1 / kThermal and undoes that scaling for small signals, so the two must
    // change together. 1000 Hz at 48000 Hz gives fc = 0.0208 and tune of about 2499, a
    // small-signal gain of 0.0625 per pass. A cutoff of 0 gives tune 0, which freezes the stages.
    const double tune = (1.0 - std::exp(M_PI * fc * (0.649 * fc - 0.9988 + (-1.873 * fc - 0.4955) * fc2))) * 40000.0;
    const double acr = 1.8409 * fc - 3.9364 * fc2 + 0.9968;
    return {tune, 4.0 * r * acr};
}

inline double LadderFilter::tick(double x, const Tuning& tuning)
{
    const double tune = tuning.tune;
    const double feedback = tuning.feedback;
    // A bad sample enters as silence; a state that overflowed starts over
    // rather than poisoning every later sample.
    if (!std::isfinite(x))
        x = 0.0;
    double* d = d_;
    // First pass: each stage moves towards the new output of the one before it. The feedback d[5]
    // is the mean of the fourth stage's two latest values.
    const double s0 = d[0] + tune * (std::tanh((x - feedback * d[5]) * kThermal) - std::tanh(d[0] * kThermal));
    const double t0 = std::tanh(s0 * kThermal);
    const double s1 = d[1] + tune * (t0 - std::tanh(d[1] * kThermal));
    const double t1 = std::tanh(s1 * kThermal);
    const double s2 = d[2] + tune * (t1 - std::tanh(d[2] * kThermal));
    const double t2 = std::tanh(s2 * kThermal);
    const double s3 = d[3] + tune * (t2 - std::tanh(d[3] * kThermal));
    const double m = (s3 + d[4]) * 0.5;

    // Second pass with the same input, starting from the first pass's results; t0 to t2 are
    // reused. Its feedback m averages s3 with the previous sample's final value.
    const double q0 = s0 + tune * (std::tanh((x - feedback * m) * kThermal) - t0);
    const double q1 = s1 + tune * (std::tanh(q0 * kThermal) - t1);
    const double q2 = s2 + tune * (std::tanh(q1 * kThermal) - t2);
    const double q3 = s3 + tune * (std::tanh(q2 * kThermal) - std::tanh(s3 * kThermal));

    d[0] = q0;
    d[1] = q1;
    d[2] = q2;
    d[3] = q3;
    d[4] = q3;
    d[5] = (s3 + q3) * 0.5;
    // One infinite or NaN term makes the whole sum not finite. d[4] is left out because it equals
    // d[3].
    if (!std::isfinite(d[0] + d[1] + d[2] + d[3] + d[5])) {
        std::fill(std::begin(d_), std::end(d_), 0.0);
        return 0.0;
    }
    return d[5];
}

void LadderFilter::process()
{
    const Sample* x = in(Signal);
    const Sample* cutoff = in(Cutoff);
    const Sample* resonance = in(Resonance);
    Sample* y = out(Output);
    const uint32_t n = blockSize();
    // The tuning (an exp) follows the inputs only where they move.
    Tuning t;
    for (uint32_t i = 0; i < n; ++i) {
        // The first sample must compute, as t holds nothing from the block before.
        if (i == 0 || cutoff[i] != cutoff[i - 1] || resonance[i] != resonance[i - 1])
            t = tuning(cutoff[i], resonance[i]);
        y[i] = static_cast<Sample>(tick(x[i], t));
    }
}

void LadderFilter::processSample()
{
    stepOut(Output) = static_cast<Sample>(tick(stepIn(Signal), tuning(stepIn(Cutoff), stepIn(Resonance))));
}

} // namespace tarvik
