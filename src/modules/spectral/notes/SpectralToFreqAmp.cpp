/*
 * Scans every usable frame of a block for one winning bin, then fills two sample outputs with its
 * frequency and magnitude. The search starts afresh in each block, so no earlier peak is held.
 */
#include "modules/spectral/notes/SpectralToFreqAmp.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvik {

SpectralToFreqAmp::SpectralToFreqAmp()
{
    declare(kTypeId, "Spectral To Loudest Freq/Amp").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalSample, std::vector<std::string>{},
         std::vector<std::string>{"Frequency Output (Hz)", "Amplitude Output [0, 1]"});
    pins(SignalMagnitude, 1, 0);
    pins(SignalFrequency, 1, 0);
}

void SpectralToFreqAmp::nameConnectors()
{
    // The base names the pins first; the range is then written over the first output's name, as it
    // needs the sample rate. At 48000 Hz it ends in "[0, 24000.000000]".
    DeclaredNodlet::nameConnectors();
    if (!getDSPInfo())
        return;
    char name[96];
    std::snprintf(name, sizeof name, "Frequency Output (Hz) [0, %f]", dsp().sampleRate / 2.0);
    outputPins()[FrequencyOut].name = name;
}

void SpectralToFreqAmp::process()
{
    float bestFrequency = 0.0f;
    float bestMagnitude = 0.0f;
    const auto& magnitude = magnitudePorts().in(Magnitude);
    const auto& frequency = frequencyPorts().in(Frequency);
    const uint32_t bins = dsp().fftBins;
    for (size_t i = 0; i < magnitude.size() && i < frequency.size(); ++i) {
        const float* m = magnitude[i];
        const float* f = frequency[i];
        if (!m || !f)
            continue;
        for (uint32_t j = 0; j < bins; ++j) {
            // The strict comparison keeps the earlier bin on a tie, and a magnitude that is not a
            // number fails it.
            if (f[j] > 0.0f && m[j] > bestMagnitude) {
                bestFrequency = f[j];
                bestMagnitude = m[j];
            }
        }
    }
    const uint32_t n = blockSize();
    std::fill_n(out(FrequencyOut), n, static_cast<Sample>(bestFrequency));
    std::fill_n(out(AmplitudeOut), n, static_cast<Sample>(bestMagnitude));
}

} // namespace tarvik
