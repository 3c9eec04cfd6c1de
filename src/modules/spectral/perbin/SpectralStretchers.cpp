/*
 * Replaces a frame by straight lines drawn between a reduced number of its own bins. The point
 * count is derived when the parameter or the DSP settings change, and both process methods read it
 * once per block. They differ in how they place the points: one uses a fractional step and covers
 * every bin, the other whole segments with a zeroed rest.
 */
#include "modules/spectral/perbin/SpectralStretchers.h"

#include "model/context/DSPInfo.h"

#include <algorithm>

namespace tarvik {

SpectralStretcher::SpectralStretcher(const char* typeId, const char* name, SignalType type) : type_(type)
{
    declare(typeId, name);
    pins(type, 1, 1);
    param(ParamStretch, "Stretch").range(0, 1.0).value(1.0).step(0.01).unit("x").decimals(3).curve(
        Parameter::CurveLinear).control(Control::Slider)
        .onChange([this] { derive(); });
}

void SpectralStretcher::derive()
{
    const uint32_t n = getDSPInfo() ? dsp().fftBins : 0;
    const double product = static_cast<double>(n) * param(ParamStretch).value();
    // 1000 bins at 0.25 give 250 points. A product below 1 gives 0 here and is raised to 1 next,
    // so at least one point remains.
    int32_t k = product >= 1.0 ? static_cast<int32_t>(std::min(product, static_cast<double>(n))) : 0;
    points_ = k < 1 ? 1 : k;
}

void SpectralStretcher::dspInfoChanged()
{
    derive();
}

void FrequencyStretcher::process()
{
    const uint32_t n = dsp().fftBins;
    const int32_t k = std::min<int32_t>(points_, static_cast<int32_t>(n));
    if (k <= 0 || n == 0)
        return;
    const float step = static_cast<float>(n) / static_cast<float>(k);
    const float inv = 1.0f / step;
    const auto& inFrames = ports().in(0);
    auto& outFrames = ports().out(0);
    for (size_t i = 0; i < outFrames.size(); ++i) {
        const float* in = inFrames[i];
        float* out = outFrames[i];
        for (int32_t e = 0; e < k; ++e) {
            // With 8 bins and 3 points the step is about 2.67: segments start at 0, 2 and 5 and
            // write three bins each. Bin 2 is written twice, and the later segment's own sample
            // wins.
            const uint32_t a = static_cast<uint32_t>(static_cast<float>(e) * step);
            uint32_t b = static_cast<uint32_t>(static_cast<float>(e + 1) * step);
            if (b >= n)
                b = n - 1;
            const float v = in[a];
            const float slope = (in[b] - v) * inv;
            uint32_t j = 0;
            do {
                if (a + j >= n)
                    break;
                out[a + j] = slope * static_cast<float>(j) + v;
                ++j;
            } while (static_cast<float>(j) < step);
        }
    }
}

void MagnitudeStretcher::process()
{
    const uint32_t n = dsp().fftBins;
    const int32_t k = std::min<int32_t>(points_, static_cast<int32_t>(n));
    if (k <= 0 || n == 0)
        return;
    // Whole division: 10 bins and 3 points give segments of 3, and bin 9 is left over. As k is at
    // most n, s is at least 1 and the next line can divide by it.
    const uint32_t s = n / static_cast<uint32_t>(k);
    const float inv = 1.0f / static_cast<float>(s);
    const auto& inFrames = ports().in(0);
    auto& outFrames = ports().out(0);
    for (size_t i = 0; i < outFrames.size(); ++i) {
        const float* in = inFrames[i];
        float* out = outFrames[i];
        for (uint32_t e = 0; e < static_cast<uint32_t>(k); ++e) {
            const uint32_t base = e * s;
            uint32_t b = (e + 1) * s;
            if (b >= n)
                b = n - 1;
            const float v = in[base];
            const float slope = (in[b] - v) * inv;
            for (uint32_t j = 0; j < s; ++j)
                out[base + j] = slope * static_cast<float>(j) + v;
        }
        std::fill(out + static_cast<uint32_t>(k) * s, out + n, 0.0f);
    }
}

} // namespace tarvik
