/*
 * Mixes the strips into five outputs, weighting each strip by its gain, its five pan gains and the
 * master gain. A pan angle becomes five targets in updatePanGains, and process reads only the
 * current gains, which the base class ramps towards those targets. Blocks with gains at rest are
 * mixed buffer by buffer, the others sample by sample.
 */
#include "modules/audio/mixing/MixerITUOut.h"

#include "model/context/DSPInfo.h"
#include "model/module/TypeIdForSize.h"
#include "util/StringTools.h"

#include <cmath>
#include <numbers>
#include <cstdio>

namespace tarvik {

// The 5 pan gains per strip given to the base must match the five outputs and the 5 * i + o
// indexing in process.
MixerITUOut::MixerITUOut(uint32_t strips, uint32_t channelsPerStrip)
    : Mixer(strips, channelsPerStrip, true, true, true, 5)
{
    pins(SignalSample, strips * channelsPerStrip, 5);
    if (channelsPerStrip == 1)
        declare(typeIdForSize(kTypeIds, strips, 4u, strips), "Mono ITU Mixer " + std::to_string(strips));
}

void MixerITUOut::gainsFor(double a, double (&g)[5])
{
    // At a = pi/4, phi is 0 and the sine sums G and T vanish: the centre gets 0.931, both fronts
    // 0.201 and both surrounds -0.040, so a gain can be negative. Negating phi flips only G and T,
    // which swaps left and right.
    const double phi = std::numbers::pi - 4.0 * a;
    const double c1 = std::cos(phi), c2 = std::cos(2 * phi), c3 = std::cos(3 * phi), c4 = std::cos(4 * phi);
    const double s1 = std::sin(phi), s2 = std::sin(2 * phi), s3 = std::sin(3 * phi), s4 = std::sin(4 * phi);
    const double C = 0.10492 + 0.33223 * c1 + 0.265 * c2 + 0.16902 * c3 + 0.05978 * c4;
    const double F = 0.16656 + 0.24162 * c1 - 0.05322 * c2 - 0.08418 * c3 - 0.06994 * c4;
    const double G = 0.27215 * s1 + 0.22189 * s2 + 0.05939 * s3 + 0.08435 * s4;
    const double S = 0.35579 - 0.35965 * c1 - 0.06361 * c2 + 0.00012 * c3 + 0.02722 * c4;
    const double T = 0.42548 * s1 - 0.11778 * s2 - 0.04692 * s3 - 0.06146 * s4;
    g[0] = S + T;
    g[1] = F + G;
    g[2] = C;
    g[3] = F - G;
    g[4] = S - T;
}

void MixerITUOut::nameConnectors()
{
    char name[64];
    for (uint32_t i = 0; i < numStrips_ * channels_ && i < inputPins().size(); ++i) {
        std::snprintf(name, sizeof name, "%s %u", "Channel Strip", i / channels_ + 1);
        inputPins()[i].name = name;
    }
    static const char* const outputs[5] = {"Mix Ls", "Mix Lf", "Mix C", "Mix Rf", "Mix Rs"};
    for (int o = 0; o < 5; ++o)
        outputPins()[o].name = outputs[o];
}

void MixerITUOut::updatePanGains(uint32_t strip)
{
    double gains[5];
    gainsFor(panAngle(strip), gains);
    setPanTargets(strip, gains);
}

void MixerITUOut::formatPan(std::string& out, double a)
{
    // Shown in degrees: a = 0 gives 180, pi/4 gives 0 and pi/2 gives -180.
    PDoubleToString(out, (std::numbers::pi - 4.0 * a) * 180.0 / std::numbers::pi, false);
}

void MixerITUOut::process()
{
    const uint32_t B = blockSize();
    const uint32_t c = channels_;
    if (steady()) {
        for (int o = 0; o < 5; ++o) {
            Sample* y = out(o);
            // addScaled accumulates, so the output has to start at zero.
            std::fill(y, y + B, Sample(0));
            for (uint32_t i = 0; i < numStrips_; ++i)
                addScaled(y, in(static_cast<int>(i * c)), stripGain_[i] * panCurrent_[5 * i + o], B);
            scale(y, masterGain_, B);
        }
        updateMeters();
        return;
    }

    const uint32_t k = beginBlock(B);
    for (uint32_t s = 0; s < B; ++s) {
        // Sample k is the first to use settled gains, so the ramp must land before it is mixed.
        // The loop never reaches s == B, hence the separate call after it.
        if (s == k)
            endBlock();
        double acc[5] = {};
        for (uint32_t i = 0; i < numStrips_; ++i) {
            const double x = in(static_cast<int>(i * c))[s] * stripGain_[i];
            for (int o = 0; o < 5; ++o)
                acc[o] += panCurrent_[5 * i + o] * x;
            if (s < k)
                stepStrip(i);
        }
        for (int o = 0; o < 5; ++o)
            out(o)[s] = static_cast<Sample>(acc[o] * masterGain_);
        if (s < k)
            stepMaster();
    }
    if (k == B)
        endBlock();
    updateMeters();
}

} // namespace tarvik
