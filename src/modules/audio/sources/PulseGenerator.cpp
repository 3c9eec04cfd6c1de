/*
 * Produces a pulse train in closed form: a quotient of two sine table readings stands for a whole
 * sum of harmonics, so the cost doesn't grow with their number. Both processing paths run tick
 * once per sample and carry the phase in phase_, which stop sets back to 0. The phase is kept in
 * table positions, 512 to a full sine.
 */
#include "modules/audio/sources/PulseGenerator.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"
#include "modules/audio/sources/SineTable.h"

#include <cmath>

namespace tarvik {

PulseGenerator::PulseGenerator()
{
    declare(kTypeId, "Pulse").window(GUINone).addFlags(FlagStepByStep);
    setInstanceName(getInstanceName());
    pins(SignalSample, {"", "Amplitude Input [0, 1]", "Number of harmonics"}, {""});
}

void PulseGenerator::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Frequency].name = AudioModuleText::withRange("Frequency Input (Hz)", dsp().nyquist);
}

double PulseGenerator::tick(double& phase, double f, double amplitude, double harmonics, double increment)
{
    const int32_t n = ModuleMath::toInt32(harmonics);
    if (n <= 0)
        return 0.0;
    // lookup holds positions beyond 512 at the end of the table, so the product is folded first: n
    // = 10 at phase 100 gives 2100, read at 52.
    double p = (2.0 * n + 1.0) * phase;
    if (p > 512.0)
        p = std::fmod(p, 512.0);
    const double s = SineTable::lookup(phase);
    double out;
    // Near phases 0, 256 and 512 the divisor vanishes. The quotient tends to 2n + 1 there, and (2n
    // + 1 - 1) * amplitude / 2n is the amplitude.
    if (s >= -static_cast<double>(0.0002f) && s <= static_cast<double>(0.0002f))
        out = amplitude;
    else
        out = (SineTable::lookup(p) / s - 1.0) * (amplitude / (2.0 * n));

    const double next = phase + f * 0.5 * increment;
    // A frequency that is not a number holds the phase; the reduction is
    // bounded whatever the step.
    if (std::isfinite(next)) {
        // A negative phase wraps upward: -3 becomes 509.
        if (next > 512.0)
            phase = std::fmod(next, 512.0);
        else if (next < 0.0)
            phase = next - 512.0 * std::floor(next / 512.0);
        else
            phase = next;
        if (phase > 512.0 || phase < 0.0)
            phase = 0.0;
    }
    return out;
}

void PulseGenerator::process()
{
    const Sample* f = in(Frequency);
    const Sample* a = in(Amplitude);
    const Sample* h = in(Harmonics);
    Sample* y = out(Output);
    const double increment = dsp().tableIncrement512Double;
    double phase = phase_;
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(tick(phase, f[i], a[i], h[i], increment));
    phase_ = phase;
}

void PulseGenerator::processSample()
{
    stepOut(Output) = static_cast<Sample>(tick(phase_, stepIn(Frequency), stepIn(Amplitude), stepIn(Harmonics),
                                          static_cast<double>(dsp().tableIncrement512)));
}

void PulseGenerator::stop()
{
    DeclaredNodlet::stop();
    phase_ = 0.0;
}

} // namespace tarvik
