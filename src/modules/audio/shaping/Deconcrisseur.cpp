/*
 * Holds one stereo pair for a run of samples and rounds each taken pair to a grid. A parameter
 * change only marks changed_; process takes the mark at a block start and derives hold count,
 * levels and step there, so they stay fixed within a block.
 */
#include "modules/audio/shaping/Deconcrisseur.h"

#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

Deconcrisseur::Deconcrisseur()
{
    declare(kTypeId, "Deconcrisseur");
    pins(SignalSample, 2, 2);
    param(SampleRate, "Sample Rate").range(0, 1).value(1).step(0.01).decimals(3);
    param(BitDepth, "Bit Depth").range(0, 1).value(1).step(0.01).decimals(3);
    onChange({SampleRate, BitDepth}, [this] { changed_.mark(); });
}

// 0.75 gives 25 repeats after each taken sample.
int32_t Deconcrisseur::holdCountOf(double sampleRate)
{
    const double v = ModuleMath::clampOr(sampleRate, 0.0, 1.0, 1.0);
    return static_cast<int32_t>(std::trunc((1.0 - v) * 100.0));
}

// 0.35 gives e = 3 and so 8 levels.
int32_t Deconcrisseur::levelsOf(double bitDepth)
{
    const double v = ModuleMath::clampOr(bitDepth, 0.0, 1.0, 1.0);
    const int32_t e = static_cast<int32_t>(std::trunc(v * 10.0));
    const int32_t q = static_cast<int32_t>(std::trunc(std::pow(2.0, e)));
    return q == 0 ? 1 : q;
}

void Deconcrisseur::process()
{
    if (changed_.take()) {
        holdCount_ = getHoldCount();
        levels_ = getLevels();
        gridStep_ = 1.0f / static_cast<float>(levels_);
    }
    const uint32_t n = blockSize();
    const Sample* xl = in(Left);
    const Sample* xr = in(Right);
    Sample* yl = out(Left);
    Sample* yr = out(Right);
    const int32_t hold = holdCount_;
    // With q = 4, 0.3 gives trunc(1.7) = 1 and so 0.25, while -0.3 gives trunc(-0.7) = 0.
    const double q = levels_;
    const double step = gridStep_;
    for (uint32_t i = 0; i < n; ++i) {
        // The counter outlives the block, so a hold can span blocks; once the hold count drops to
        // it or below, the next sample is taken at once.
        if (holdCounter_ < hold) {
            ++holdCounter_;
        } else {
            // Adding one half and cutting toward zero: halves round up, and
            // negative values lean toward zero.
            heldLeft_ = static_cast<Sample>(std::trunc(q * xl[i] + 0.5) * step);
            heldRight_ = static_cast<Sample>(std::trunc(q * xr[i] + 0.5) * step);
            holdCounter_ = 0;
        }
        yl[i] = heldLeft_;
        yr[i] = heldRight_;
    }
}

} // namespace tarvik
