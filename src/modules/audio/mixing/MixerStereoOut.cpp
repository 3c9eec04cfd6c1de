/*
 * Mixes mono or stereo strips into a left and a right output. updatePanGains turns a strip's angle
 * into two targets, the base class ramps the current gains towards them, and process applies those
 * gains together with the strip and master gains. A block at rest takes a whole-buffer path; any
 * other is split into a ramping part and a settled part.
 */
#include "modules/audio/mixing/MixerStereoOut.h"

#include "model/context/DSPInfo.h"
#include "model/module/TypeIdForSize.h"
#include "util/StringTools.h"

#include <cmath>
#include <cstdio>

namespace tarvik {

MixerStereoOut::MixerStereoOut(uint32_t strips, uint32_t channelsPerStrip)
    : Mixer(strips, channelsPerStrip, true, true, true, 2)
{
    // Inputs are laid out strip by strip, so stereo strip i owns pins 2i and 2i + 1;
    // nameConnectors and process both depend on this order.
    pins(SignalSample, strips * channelsPerStrip, 2);
    if (channelsPerStrip == 1 || channelsPerStrip == 2) {
        const std::string kind = channelsPerStrip == 1 ? "Mono" : "Stereo";
        declare(typeIdForSize(kTypeIds, {strips, channelsPerStrip}, {4u, channelsPerStrip}, strips),
                kind + " Mixer " + std::to_string(strips));
    }
}

void MixerStereoOut::nameConnectors()
{
    char name[64];
    for (uint32_t i = 0; i < numStrips_; ++i) {
        if (channels_ == 1) {
            std::snprintf(name, sizeof name, "%s %u", "Channel Strip", i + 1);
            inputPins()[i].name = name;
        } else if (channels_ == 2) {
            std::snprintf(name, sizeof name, "%s %u %s", "Channel Strip", i + 1, "Left");
            inputPins()[2 * i].name = name;
            std::snprintf(name, sizeof name, "%s %u %s", "Channel Strip", i + 1, "Right");
            inputPins()[2 * i + 1].name = name;
        }
    }
    outputPins()[0].name = "Mix Left";
    outputPins()[1].name = "Mix Right";
}

void MixerStereoOut::updatePanGains(uint32_t strip)
{
    const double a = panAngle(strip);
    // The squares of the two gains sum to 1 at every angle; at a = pi/4 both are 0.707.
    const double gains[2] = {std::cos(a), std::sin(a)};
    setPanTargets(strip, gains);
}

void MixerStereoOut::formatPan(std::string& out, double a)
{
    // Only an exact 0 reads as Left, while Center and Right allow 1e-6 of rounding. Center is
    // tested before the numeric case, which would otherwise catch it too; a = 0.5 is shown as a
    // number.
    if (a == 0.0)
        out = "Left";
    else if (a >= kQuarterPi - 1e-6 && a <= kQuarterPi + 1e-6)
        out = "Center";
    else if (a < kHalfPi - 1e-6)
        PDoubleToString(out, a, false);
    else
        out = "Right";
}

void MixerStereoOut::process()
{
    const uint32_t B = blockSize();
    const uint32_t c = channels_;
    Sample* outL = out(Left);
    Sample* outR = out(Right);
    const auto left = [&](uint32_t i) { return in(static_cast<int>(i * c)); };
    // With c = 1 the offset is 0, so both sides read the same mono input; with c = 2, strip 3
    // reads inputs 6 and 7.
    const auto right = [&](uint32_t i) { return in(static_cast<int>(i * c + (c - 1))); };

    if (steady()) {
        std::fill(outL, outL + B, Sample(0));
        std::fill(outR, outR + B, Sample(0));
        for (uint32_t i = 0; i < numStrips_; ++i) {
            // Gains are constant here, so strip and pan gain fold into one factor per buffer, and
            // the master is applied once to the finished sum.
            addScaled(outL, left(i), stripGain_[i] * panCurrent_[2 * i], B);
            addScaled(outR, right(i), stripGain_[i] * panCurrent_[2 * i + 1], B);
        }
        scale(outL, masterGain_, B);
        scale(outR, masterGain_, B);
        updateMeters();
        return;
    }

    const uint32_t k = beginBlock(B);
    uint32_t s = 0;
    for (; s < k; ++s) {
        double accL = 0.0;
        double accR = 0.0;
        for (uint32_t i = 0; i < numStrips_; ++i) {
            accL += panCurrent_[2 * i] * left(i)[s] * stripGain_[i];
            accR += panCurrent_[2 * i + 1] * right(i)[s] * stripGain_[i];
            // Stepped only after both sides have used the gains, so left and right of a sample
            // share one ramp position.
            stepStrip(i);
        }
        outL[s] = static_cast<Sample>(accL * masterGain_);
        outR[s] = static_cast<Sample>(accR * masterGain_);
        stepMaster();
    }
    // Must run between the loops: the second one no longer steps and relies on the gains having
    // landed. With k = 0 it handles the whole block, with k = B none of it.
    endBlock();
    for (; s < B; ++s) {
        double accL = 0.0;
        double accR = 0.0;
        for (uint32_t i = 0; i < numStrips_; ++i) {
            accL += panCurrent_[2 * i] * left(i)[s] * stripGain_[i];
            accR += panCurrent_[2 * i + 1] * right(i)[s] * stripGain_[i];
        }
        outL[s] = static_cast<Sample>(accL * masterGain_);
        outR[s] = static_cast<Sample>(accR * masterGain_);
    }
    updateMeters();
}

} // namespace tarvik
