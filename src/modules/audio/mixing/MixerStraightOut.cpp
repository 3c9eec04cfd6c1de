/*
 * Applies one gain per strip from input i to output i, with no summing between strips. The base
 * class ramps each gain towards the value stripTarget returns, and process applies it. Strip names
 * are mirrored on both pins of a strip.
 */
#include "modules/audio/mixing/MixerStraightOut.h"

#include "model/context/DSPInfo.h"
#include "model/module/TypeIdForSize.h"

namespace tarvik {

MixerStraightOut::MixerStraightOut(uint32_t strips) : Mixer(strips, 1, false, false, false, 0)
{
    pins(SignalSample, strips, strips);
    declare(typeIdForSize(kTypeIds, strips, 4u, strips), "Multi Gain " + std::to_string(strips));
}

double MixerStraightOut::stripTarget(uint32_t strip) const
{
    // Replaces the base rule, so Solo has no influence; unmuting returns to the Volume value,
    // which Mute leaves untouched.
    return cachedInt(4 * strip + Mute) != 0 ? 0.0 : static_cast<double>(cachedFloat(4 * strip + Volume));
}

void MixerStraightOut::nameConnectors()
{
    // Strips without an entry in the map keep their present pin names.
    for (const auto& [strip, name] : stripNames_) {
        if (strip >= 0 && static_cast<size_t>(strip) < inputPins().size())
            inputPins()[strip].name = name;
        if (strip >= 0 && static_cast<size_t>(strip) < outputPins().size())
            outputPins()[strip].name = name;
    }
}

void MixerStraightOut::setStripName(int32_t strip, const std::string& name)
{
    Mixer::setStripName(strip, name);
    // The sign test comes first because a negative index would turn into a huge unsigned one.
    if (strip >= 0 && static_cast<uint32_t>(strip) < numStrips_ && static_cast<size_t>(strip) < outputPins().size())
        outputPins()[strip].name = name;
}

void MixerStraightOut::process()
{
    const uint32_t B = blockSize();
    const uint32_t k = beginBlock(B);
    // Samples run in the outer loop because every strip gain moves once per sample. With k = 10
    // and B = 64, samples 0 to 9 ramp and 10 to 63 use the fixed gain read after endBlock.
    for (uint32_t s = 0; s < k; ++s) {
        for (uint32_t i = 0; i < numStrips_; ++i) {
            out(static_cast<int>(i))[s] = static_cast<Sample>(in(static_cast<int>(i))[s] * stripGain_[i]);
            stepStrip(i);
        }
    }
    endBlock();
    for (uint32_t i = 0; i < numStrips_; ++i) {
        const double g = stripGain_[i];
        const Sample* x = in(static_cast<int>(i));
        Sample* y = out(static_cast<int>(i));
        for (uint32_t s = k; s < B; ++s)
            y[s] = static_cast<Sample>(x[s] * g);
    }
    updateMeters();
}

} // namespace tarvik
