/*
 * Turns a module's bins into text and back through the virtual getBinValue and setBinValue, so a
 * module's own overrides take part in both directions.
 */
#include "modules/spectral/graph/SpectrumText.h"

#include "model/parameters/ParameterScale.h"
#include "modules/spectral/graph/GraphText.h"
#include "modules/spectral/graph/SpectralUsingGraph.h"

#include <algorithm>

namespace tarvik::spectrumtext {

std::string format(const SpectralUsingGraph& module, int bins)
{
    std::string text;
    for (int i = 0; i < bins; ++i) {
        text += ParameterScale::realText(module.getBinValue(i), true);
        text += ';';
    }
    return text;
}

int apply(SpectralUsingGraph& module, const std::string& text)
{
    const std::vector<float> values = graphtext::parseValues(text, ';', "GraphCanvas::OnDropText", true);
    // The size is capped at 2^30 before it becomes an int, which keeps the conversion in range;
    // the module's bin count then limits it.
    const int count = std::min(static_cast<int>(std::min<size_t>(values.size(), 1u << 30)), module.numBins());
    for (int j = 0; j < count; ++j)
        module.setBinValue(j, values[static_cast<size_t>(j)]);
    return count;
}

} // namespace tarvik::spectrumtext
