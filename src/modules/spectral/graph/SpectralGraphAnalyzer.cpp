/*
 * Tracks the peak magnitude of each bin per channel while passing the signal through, or plays the
 * tracked peaks when held. process() raises the curves, clearGraphs() resets them, and the hold
 * flag decides in both whether the curves may change.
 */
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

SpectralGraphAnalyzer::SpectralGraphAnalyzer(int32_t channels)
    : SpectralUsingGraph(channels, channels, channels, 1.0)
{
    declare(typeIdFor(kTypeIds, channels), "Spectral Graph Analyzer");
    pins(SignalMagnitude, static_cast<uint32_t>(channels), static_cast<uint32_t>(channels));
}

void SpectralGraphAnalyzer::initialize()
{
    SpectralUsingGraph::initialize();
    nameActiveBins("Mag for ");
}

void SpectralGraphAnalyzer::dspInfoChanged()
{
    SpectralUsingGraph::dspInfoChanged();
    releaseBinParameters();
    initialize();
}

void SpectralGraphAnalyzer::clearGraphs()
{
    // While held the curves are also the output, so a clear request is ignored.
    if (isHeld())
        return;
    SpectralUsingGraph::clearGraphs();
}

void SpectralGraphAnalyzer::process()
{
    const int bins = numBins();
    // Read once, so a switch during the block can not mix live and held frames.
    const bool held = isHeld();
    const size_t channels = std::min<size_t>(static_cast<size_t>(numGraphs()), std::min(magnitudePorts().outputs().size(), magnitudePorts().inputs().size()));
    for (size_t c = 0; c < channels && bins > 0; ++c) {
        auto& input = magnitudePorts().in(c);
        auto& output = magnitudePorts().out(c);
        const int g = static_cast<int>(c);
        for (size_t f = 0; f < output.size(); ++f) {
            float* y = output[f];
            if (!y)
                continue;
            // Output frames without a matching input are treated as zeros, which leave the peaks
            // alone.
            const float* x = f < input.size() ? input[f] : nullptr;
            for (int k = 0; k < bins; ++k) {
                if (held) {
                    y[k] = curve(g, k);
                    continue;
                }
                const float v = x ? x[k] : 0.0f;
                // NaN fails this comparison and so does not enter the peak curve, though it still
                // passes to the output.
                if (v > curve(g, k))
                    setCurve(g, k, v);
                y[k] = v;
            }
        }
    }
    markClearDone();
}

} // namespace tarvik
