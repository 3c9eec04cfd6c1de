/*
 * Multiplies spectra by a user scale, either the pitch or the magnitudes. The pitch side works
 * backwards from each output bin to the source bin it takes, so several outputs may share a source
 * and none is left unwritten. It fills gaps from the bin below, which requires the bins to be
 * visited in rising order.
 */
#include "modules/spectral/perbin/SpectralScalers.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

namespace {
void declareScale(DeclaredNodlet::Declaration&& d)
{
    d.range(0, 2.0).value(1.0).step(0.01).unit("x").decimals(3).curve(Parameter::CurveLinear).control(
        Control::Slider);
}
} // namespace

FrequencyScaler::FrequencyScaler()
{
    declare(kTypeId, "Pitch Scaler");
    pins(SignalFrequency, 1, 1);
    pins(SignalMagnitude, 1, 1);
    declareScale(param(ParamScale, "Scale"));
}

void FrequencyScaler::process()
{
    const float s = static_cast<float>(param(ParamScale).value());
    // Avoids dividing by a scale of 0; output bin 1 then looks for source bin 10000.
    const float r = s > 0.0f ? 1.0f / s : 10000.0f;
    const uint32_t n = dsp().fftBins;
    const float limit = static_cast<float>(n);
    const auto& freqIn = frequencyPorts().in(0);
    const auto& magIn = magnitudePorts().in(0);
    auto& freqOut = frequencyPorts().out(0);
    auto& magOut = magnitudePorts().out(0);
    for (size_t i = 0; i < freqOut.size(); ++i) {
        const float* fi = freqIn[i];
        const float* mi = magIn[i];
        float* fo = freqOut[i];
        float* mo = magOut[i];
        for (uint32_t j = 0; j < n; ++j) {
            fo[j] = 0.0f;
            mo[j] = 0.0f;
            // At scale 2 the ratio is 0.5, so output bin 5 reads 2.5, cut to source bin 2. Bins
            // whose source lies past the end stay 0 and skip the repeat step below.
            const float source = static_cast<float>(j) * r;
            // Also false for a source index too large to convert.
            if (!(source < limit))
                continue;
            const uint32_t k = static_cast<uint32_t>(source);
            if (mi[k] > 0.0f) {
                mo[j] = mi[k];
                fo[j] = s * fi[k];
            }
            // The neighbour is already final, so one found bin can spread upward over a run of
            // silent ones.
            if (j > 0 && fo[j] == 0.0f) {
                fo[j] = fo[j - 1];
                mo[j] = mo[j - 1];
            }
        }
    }
}

MagnitudeScaler::MagnitudeScaler()
{
    declare(kTypeId, "Magnitude Scaler");
    pins(SignalMagnitude, 1, 1);
    declareScale(param(ParamScale, "Scale"));
}

void MagnitudeScaler::process()
{
    const float s = static_cast<float>(param(ParamScale).value());
    const uint32_t n = dsp().fftBins;
    const auto& in = magnitudePorts().in(0);
    auto& out = magnitudePorts().out(0);
    for (size_t i = 0; i < out.size(); ++i)
        for (uint32_t j = 0; j < n; ++j)
            out[i][j] = s * in[i][j];
}

} // namespace tarvik
