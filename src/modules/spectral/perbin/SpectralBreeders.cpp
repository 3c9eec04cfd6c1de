/*
 * Mixes two spectral streams with weights that sum to 1, and separately flips frequency frames
 * about their peak. The breeder uses one ratio for the whole block or draws a new weight per bin;
 * the inversion needs two passes over each frame, since the peak must be known before the first
 * bin is written.
 */
#include "modules/spectral/perbin/SpectralBreeders.h"

#include "model/context/DSPInfo.h"
#include "modules/common/RealtimeRandom.h"

namespace tarvik {

namespace {
inline float breedWeight()
{
    // Scales by 2^31 - 1, so a draw of 0 gives 0 and 2147483647 gives 1.
    return static_cast<float>(RealtimeRandom::next() * (1.0 / 2147483647.0));
}
} // namespace

SpectralBreeder::SpectralBreeder(const char* typeId, const char* name, SignalType type) : type_(type)
{
    declare(typeId, name);
    pins(type, 2, 1);
    param(ParamRatio, "Breed Ratio").range(0, 1).value(0.5).step(0.01).unit("").decimals(3).control(Control::Slider);
    boolParam(ParamCrazy, "Crazy Genetics").value(0);
}

void SpectralBreeder::process()
{
    auto& ports = type_ == SignalFrequency ? frequencyPorts() : magnitudePorts();
    const auto& a = ports.in(0);
    const auto& b = ports.in(1);
    auto& out = ports.out(0);
    const uint32_t n = dsp().fftBins;
    if (!param(ParamCrazy).flag()) {
        // With r = 0.25, a = 400 and b = 200 the result is 0.75 x 200 + 0.25 x 400 = 250.
        const float r = static_cast<float>(param(ParamRatio).value());
        const float q = 1.0f - r;
        for (size_t i = 0; i < out.size(); ++i)
            for (uint32_t j = 0; j < n; ++j)
                out[i][j] = q * b[i][j] + r * a[i][j];
        return;
    }
    const bool frequency = type_ == SignalFrequency;
    for (size_t i = 0; i < out.size(); ++i)
        for (uint32_t j = 0; j < n; ++j) {
            const float u = breedWeight();
            // Magnitudes take the first product and the sum in double, so the two branches can
            // differ in the last bits.
            if (frequency)
                out[i][j] = (1.0f - u) * b[i][j] + u * a[i][j];
            else
                out[i][j] = static_cast<float>((1.0 - u) * b[i][j] + static_cast<double>(u * a[i][j]));
        }
}

FrequencyInversion::FrequencyInversion()
{
    declare(kTypeId, "Frequency Inversion").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalFrequency, 1, 1);
}

void FrequencyInversion::process()
{
    const uint32_t n = dsp().fftBins;
    const auto& in = frequencyPorts().in(0);
    auto& out = frequencyPorts().out(0);
    for (size_t i = 0; i < out.size(); ++i) {
        // Bins of 100, 400 and 0 become 300, 0 and 400: an empty bin ends up at the peak.
        float m = 0.0f;
        for (uint32_t j = 0; j < n; ++j)
            if (in[i][j] > m)
                m = in[i][j];
        for (uint32_t j = 0; j < n; ++j)
            out[i][j] = m - in[i][j];
    }
}

} // namespace tarvik
