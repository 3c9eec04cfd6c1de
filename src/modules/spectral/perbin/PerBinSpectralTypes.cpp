#include "modules/spectral/perbin/RegisterPerBin.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/spectral/perbin/SpectralBinaryOperator.h"
#include "modules/spectral/perbin/SpectralBreeders.h"
#include "modules/spectral/perbin/SpectralFrameBuffer.h"
#include "modules/spectral/perbin/SpectralGates.h"
#include "modules/spectral/perbin/SpectralInverter.h"
#include "modules/spectral/perbin/SpectralLogicGate.h"
#include "modules/spectral/perbin/SpectralScalers.h"
#include "modules/spectral/perbin/SpectralShifters.h"
#include "modules/spectral/perbin/SpectralStretchers.h"
#include "modules/spectral/perbin/SpectralSustain.h"

namespace tarvik {

void registerPerBinSpectralModules()
{
    registerModule<FrequencyScaler>();
    registerModule<MagnitudeScaler>();
    registerModule<FrequencyStretcher>();
    registerModule<MagnitudeStretcher>();
    registerModule<FrequencyShifter>();
    registerModule<MagnitudeShifter>();
    registerModule<FrequencyBinaryOperator>();
    registerModule<MagBinaryOperator>();
    registerModule<SpectralInverter>();
    registerModule<SpectralSustain>();
    registerModule<FrequencyLogicGate>();
    registerModule<MagnitudeLogicGate>();
    registerModule<FrequencyGate>();
    registerModule<MagnitudeGate>();
    registerModule<FrequencyBuffer>();
    registerModule<MagnitudeBuffer>();
    registerModule<FrequencyBreeder>();
    registerModule<MagnitudeBreeder>();
    registerModule<FrequencyInversion>();
}

} // namespace tarvik
