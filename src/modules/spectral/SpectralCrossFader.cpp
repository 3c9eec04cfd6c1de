/*
 * Blends two spectra bin by bin with one fader value per block, using cosine and sine weights for
 * the magnitudes and weights that sum to 1 for the frequencies.
 */
#include "modules/spectral/SpectralCrossFader.h"

#include "model/context/DSPInfo.h"

#include <cmath>
#include <numbers>

namespace tarvik {

SpectralCrossFader::SpectralCrossFader()
{
    declare(kTypeId, "Spectral CrossFader");
    pins(SignalFrequency, 2, 1);
    pins(SignalMagnitude, 2, 1);
    param(ParamFader, "Fader").range(0, 1).value(0.5).step(0.01).decimals(3).unit("").control(Control::Slider);
}

void SpectralCrossFader::process()
{
    const double x = param(ParamFader).value();
    // Sweeps a quarter circle, so c * c + s * s stays 1: at 0.5 both weights are about 0.707.
    const float theta = static_cast<float>(x * std::numbers::pi / 2.0);
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float a = static_cast<float>(x);
    const float b = static_cast<float>(1.0 - x);
    const uint32_t bins = dsp().fftBins;
    const auto& magnitudeA = magnitudePorts().in(MagnitudeA);
    const auto& magnitudeB = magnitudePorts().in(MagnitudeB);
    const auto& frequencyA = frequencyPorts().in(FrequencyA);
    const auto& frequencyB = frequencyPorts().in(FrequencyB);
    auto& magnitude = magnitudePorts().out(0);
    auto& frequency = frequencyPorts().out(0);
    // One port's frame count bounds the loop for all of them, so the others must hold at least as
    // many frames.
    for (size_t i = 0; i < magnitude.size(); ++i) {
        for (uint32_t k = 0; k < bins; ++k) {
            magnitude[i][k] = c * magnitudeA[i][k] + s * magnitudeB[i][k];
            // At a fader of 0.25, 440 Hz and 460 Hz give 445 Hz.
            frequency[i][k] = b * frequencyA[i][k] + a * frequencyB[i][k];
        }
    }
}

} // namespace tarvik
