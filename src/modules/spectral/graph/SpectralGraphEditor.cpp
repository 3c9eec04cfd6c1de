/*
 * Multiplies a magnitude stream by a drawn gain per bin and records the input peaks. Curve 0 holds
 * the gains, fed from the bin parameters, and curve 1 the peaks that process() raises and
 * clearGraphs() resets.
 */
#include "modules/spectral/graph/SpectralGraphEditor.h"

#include <algorithm>

namespace tarvik {

SpectralGraphEditor::SpectralGraphEditor() : SpectralUsingGraph(2, 1, 1, 1.0)
{
    declare(kTypeId, "Magnitude EQ");
    pins(SignalMagnitude, 1, 1);
}

void SpectralGraphEditor::initialize()
{
    SpectralUsingGraph::initialize();
    nameActiveBins("Mag for ");
}

void SpectralGraphEditor::dspInfoChanged()
{
    SpectralUsingGraph::dspInfoChanged();
    releaseBinParameters();
    initialize();
    // The gain curve stored under the old settings comes back resampled.
    SpectralUsingGraph::postLoad();
}

void SpectralGraphEditor::parameterChanged(int id, Parameter* p)
{
    SpectralUsingGraph::parameterChanged(id, p);
    // A change of all parameters at once copies each bin's value into the gain curve; other ids
    // are left to the base class. A bin without a parameter keeps its gain.
    if (id != AllParameters)
        return;
    for (int b = 0; b < std::min(numBins(), kBinsPerGraph); ++b)
        if (const Parameter* bin = getParameter(b)) {
            float value = 0.0f;
            bin->getValue(value);
            setCurve(0, b, value);
        }
}

void SpectralGraphEditor::clearGraphs()
{
    // Only the peaks are cleared; the gains in curve 0 are the user's setting and stay.
    for (int b = 0; b < numBins(); ++b)
        setCurve(1, b, 0.0f);
    markClearPending();
}

void SpectralGraphEditor::process()
{
    const int bins = numBins();
    auto& input = magnitudePorts().in(0);
    auto& output = magnitudePorts().out(0);
    const size_t frames = std::min(input.size(), output.size());
    if (bins > 0)
        for (size_t f = 0; f < frames; ++f) {
            const float* x = input[f];
            float* y = output[f];
            if (!y)
                continue;
            for (int k = 0; k < bins; ++k) {
                const float v = x ? x[k] : 0.0f;
                // The peak is taken before the gain: input 0.5 with gain 0.2 records 0.5 and
                // outputs 0.1.
                if (v > curve(1, k))
                    setCurve(1, k, v);
                y[k] = v * curve(0, k);
            }
        }
    markClearDone();
}

} // namespace tarvik
