/*
 * Runs each bin's frequency through note_rule, noteOf choosing the note and noteFrequency turning
 * it back into a pitch, while the magnitudes are copied beside it; nothing is carried from one
 * block to the next.
 */
#include "modules/spectral/notes/SpectralCherizer.h"

#include "model/context/DSPInfo.h"
#include "modules/spectral/notes/NoteRule.h"

#include <algorithm>

namespace tarvik {

SpectralCherizer::SpectralCherizer()
{
    declare(kTypeId, "Spectral Cherizer").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalFrequency, 1, 1);
    pins(SignalMagnitude, 1, 1);
}

void SpectralCherizer::process()
{
    const uint32_t bins = dsp().fftBins;
    const auto& magnitudeIn = magnitudePorts().in(Magnitude);
    const auto& frequencyIn = frequencyPorts().in(Frequency);
    auto& magnitudeOut = magnitudePorts().out(Magnitude);
    auto& frequencyOut = frequencyPorts().out(Frequency);
    // The four lists are paired by frame index, so the shortest bounds the loop.
    const size_t frames = std::min({magnitudeIn.size(), frequencyIn.size(), magnitudeOut.size(), frequencyOut.size()});
    for (size_t i = 0; i < frames; ++i) {
        if (!magnitudeIn[i] || !frequencyIn[i] || !magnitudeOut[i] || !frequencyOut[i])
            continue;
        std::copy(magnitudeIn[i], magnitudeIn[i] + bins, magnitudeOut[i]);
        for (uint32_t j = 0; j < bins; ++j) {
            const float f = frequencyIn[i][j];
            const int32_t n = note_rule::noteOf(f);
            // Note 0 is a valid result, so only a negative n lets f through as it came.
            frequencyOut[i][j] = n >= 0 ? note_rule::noteFrequency(n) : f;
        }
    }
}

} // namespace tarvik
