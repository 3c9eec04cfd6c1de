#include "modules/spectral/notes/RegisterSpectralNotes.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/spectral/notes/SpectralBinMonitor.h"
#include "modules/spectral/notes/SpectralCherizer.h"
#include "modules/spectral/notes/SpectralToFreqAmp.h"
#include "modules/spectral/notes/SpectralToMIDI.h"

#include <cstdint>

namespace tarvik {

void registerSpectralNoteModules()
{
    registerModule<SpectralToMIDI>();
    registerModule<SpectralCherizer>();
    registerModule<SpectralToFreqAmp>();
    registerModules<FrequencyValueDisplay, int32_t>();
    registerModules<MagnitudeValueDisplay, int32_t>();
    registerModules<FrequencyValueExtractor, int32_t>();
    registerModules<MagnitudeValueExtractor, int32_t>();
}

} // namespace tarvik
