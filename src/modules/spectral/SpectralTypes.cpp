#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/SpectralCrossFader.h"
#include "modules/spectral/SpectralFileLooper.h"
#include "modules/spectral/SpectralFreeze.h"
#include "modules/spectral/SpectralResynthesizer.h"
#include "modules/spectral/SpectralVariable.h"
#include "modules/spectral/iFFT.h"
#include "modules/spectral/graph/SpectralBinDelay.h"
#include "modules/spectral/graph/SpectralGraph.h"
#include "modules/spectral/graph/SpectralGraphAnalyzer.h"
#include "modules/spectral/graph/SpectralGraphEditor.h"
#include "modules/spectral/notes/RegisterSpectralNotes.h"
#include "modules/spectral/perbin/RegisterPerBin.h"

namespace tarvik {

// The creators of the built-in spectral module types.
void registerSpectralModules()
{
    registerModule<FFT>();
    registerModule<iFFT>();
    registerModule<SpectralFreeze>();
    registerModule<SpectralResynthesizer>();
    registerModule<SpectralCrossFader>();
    registerModule<SpectralFileLooper>();
    registerModule<FrequencyVariable>();
    registerModule<MagnitudeVariable>();
    registerModules<SpectralBinDelay, bool>();
    registerModule<SpectralGraph>();
    registerModule<SpectralGraphEditor>();
    registerModules<SpectralGraphAnalyzer, int32_t>();
    registerSpectralNoteModules();
    registerPerBinSpectralModules();
}

} // namespace tarvik
