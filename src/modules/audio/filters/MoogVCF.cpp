/*
 * Runs the signal through four cascaded recursive sections, with the last one's output fed back to
 * the input. Both forms meet in setCoefficients and tick: the parameter form gets its coefficients
 * after a change mark is taken at a block or step start, the basic form from its two control
 * inputs. Coefficients and section state are separate, so a cutoff move does not disturb the
 * ringing.
 */
#include "modules/audio/filters/MoogVCF.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

MoogVCF::MoogVCF(bool basic) : basic_(basic)
{
    declare(typeIdFor(kTypeIds, basic_), "Moog VCF")
        .addFlags(FlagStepByStep)
        .window(basic_ ? GUINone : GUIGeneric)
        .removeFlags(basic_ ? FlagPresets : 0);
    if (basic_) {
        pins(SignalSample, {"", "", "Resonance [0, 1.0]"}, {""});
    } else {
        pins(SignalSample, 1, 1);
        param(Cutoff, "Cutoff Frequency").range(0, 1.16).value(0.58).step(0.01).decimals(3);
        param(Resonance, "Resonance").range(0, 4).value(2).step(0.01).decimals(3);
        onChange({Cutoff, Resonance}, [this] { changed_.mark(); });
    }
}

void MoogVCF::clearSections()
{
    u1_ = u2_ = u3_ = u4_ = 0.0;
    y1_ = y2_ = y3_ = y4_ = 0.0;
}

void MoogVCF::initialize()
{
    // Nothing is computed here for the new run: the mark makes the parameter form replace the
    // zeroed coefficients before its first sample.
    clearSections();
    f_ = k_ = fb_ = g_ = 0.0;
    changed_.mark();
}

void MoogVCF::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    if (basic_)
        inputPins()[CutoffHz].name = AudioModuleText::withRange("Cutoff Frequency Input (Hz)", dsp().nyquist);
}

void MoogVCF::setCoefficients(double f, double k)
{
    // Negated so that a NaN also lands on 0.05. A cutoff input of 0 Hz therefore runs at f = 0.05.
    if (!(f >= 0.05))
        f = 0.05;
    const double f2 = f * f;
    f_ = f;
    k_ = k;
    // With f = 1 and k = 4 the feedback is 0.85 * 4 = 3.4 and the input gain 0.35013.
    fb_ = (1.0 - 0.15 * f2) * k;
    g_ = f2 * f2 * 0.35013;
}

void MoogVCF::takeParameters()
{
    if (changed_.take() && !basic_)
        setCoefficients(param(Cutoff).value(), param(Resonance).value());
}

void MoogVCF::controlsFromInputs(double cutoffHz, double resonance)
{
    const double r = ModuleMath::clampOr(resonance, 0.0, 1.0, 0.0);
    const double c = ModuleMath::clampOr(cutoffHz, 0.0, static_cast<double>(dsp().nyquistFloat), 0.0);
    // Brings the inputs to the parameter form's scale: Nyquist becomes 1.16, half of it 0.58, and
    // a resonance of 1 becomes 4.
    setCoefficients(c / dsp().nyquist * 1.16, 4.0 * r);
}

double MoogVCF::tick(double x)
{
    // A bad sample enters as silence; a section that overflowed starts over
    // rather than poisoning every later sample.
    if (!std::isfinite(x))
        x = 0.0;
    // y4_ still holds the previous sample's output, so the loop has one sample of delay.
    const double u = (x - fb_ * y4_) * g_;
    const double decay = 1.0 - f_;
    const double n1 = u + 0.3 * u1_ + decay * y1_;
    u1_ = u;
    y1_ = n1;
    const double n2 = n1 + 0.3 * u2_ + decay * y2_;
    // Stored only after n2 has used the old u2_; the 0.3 term needs the previous sample's input.
    u2_ = n1;
    y2_ = n2;
    const double n3 = n2 + 0.3 * u3_ + decay * y3_;
    u3_ = n2;
    y3_ = n3;
    const double n4 = n3 + 0.3 * u4_ + decay * y4_;
    u4_ = n3;
    y4_ = n4;
    // One sum tests all five values, since an infinity or NaN in one of them carries into it.
    if (!std::isfinite(n1 + n2 + n3 + n4 + u)) {
        clearSections();
        return 0.0;
    }
    return n4;
}

void MoogVCF::process()
{
    takeParameters();
    const Sample* x = in(Signal);
    Sample* y = out(Output);
    const uint32_t n = blockSize();
    if (basic_) {
        const Sample* cutoff = in(CutoffHz);
        const Sample* resonance = in(ResonanceIn);
        // The coefficients follow the inputs only where they move: a sample
        // whose inputs equal the previous one's keeps them.
        for (uint32_t i = 0; i < n; ++i) {
            // Index 0 computes in each block, so nothing depends on the block before. A NaN input
            // differs from itself and recomputes at each sample.
            if (i == 0 || cutoff[i] != cutoff[i - 1] || resonance[i] != resonance[i - 1])
                controlsFromInputs(cutoff[i], resonance[i]);
            y[i] = static_cast<Sample>(tick(x[i]));
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(tick(x[i]));
}

void MoogVCF::processSample()
{
    takeParameters();
    if (basic_)
        controlsFromInputs(stepIn(CutoffHz), stepIn(ResonanceIn));
    stepOut(Output) = static_cast<Sample>(tick(stepIn(Signal)));
}

void MoogVCF::stop()
{
    DeclaredNodlet::stop();
    clearSections();
}

} // namespace tarvik
