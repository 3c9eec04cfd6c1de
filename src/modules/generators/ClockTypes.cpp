#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/generators/Accum.h"
#include "modules/generators/AllpassFilters.h"
#include "modules/generators/Change.h"
#include "modules/generators/Clocks.h"
#include "modules/generators/GateTrigger.h"
#include "modules/generators/StagedEnvelopes.h"

#include <cstdint>

namespace tarvik {

// The creators of the clocks, gate dividers and sequencers, staged
// envelopes, accumulator, change detector and allpass filters.
void registerClockAndEnvelopeModules()
{
    registerModule<TriggerClock>();
    registerModule<GateClock>();
    registerModule<GateTriggerDivider>();
    registerModule<GateTriggerSequencer, std::int32_t>(typeIdFor(GateTriggerSequencer::kTypeIds, 32));
    registerModule<ADSREnvelope>();
    registerModule<AHDSREnvelope>();
    registerModule<BasicADSREnvelope>();
    registerModule<BasicAHDSREnvelope>();
    registerModule<Accum>();
    registerModule<Change>(typeIdFor(Change::kTypeIds, 0));
#ifdef NODLET_DISCRETE
    registerModule<Change, std::int32_t>(typeIdFor(Change::kTypeIds, 1));
#endif
    registerModule<AllpassFilter>();
    registerModule<AllpassFilter2>();
}

} // namespace tarvik
