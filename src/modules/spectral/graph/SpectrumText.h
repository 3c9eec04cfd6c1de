#pragma once
#include <string>

namespace tarvik {

class SpectralUsingGraph;

// The spectrum text graph windows drag between them: one entry per bin,
// bin 0 first, each the value's text followed by ";".
namespace spectrumtext {

// The first bins values of graph 0 of module (a held analyzer's first
// channel) as spectrum text.
std::string format(const SpectralUsingGraph& module, int bins);

// Sets bin j of module to entry j through setBinValue, for every entry
// (text before a ";"; what follows the last ";" is not an entry) while j is
// below the module's bins; later entries are ignored, bins without an entry
// keep their values. An entry that is not wholly a number logs
// "GraphCanvas::OnDropText" and counts as what could be read of it (0 at
// worst). Returns the number of bins set. GUI thread.
int apply(SpectralUsingGraph& module, const std::string& text);

} // namespace spectrumtext
} // namespace tarvik
