#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/discrete/AudioToDiscrete.h"
#include "modules/discrete/DiscreteActivity.h"
#include "modules/discrete/DiscreteBasicDelay.h"
#include "modules/discrete/DiscreteDummy.h"
#include "modules/discrete/DiscreteMatrix.h"
#include "modules/discrete/DiscreteTimeDelta.h"
#include "modules/discrete/DiscreteToAudio.h"

#include <cstdint>

namespace tarvik {

// The creators of the built-in discrete module types, in catalogue order,
// the ids taken from the classes.
void registerDiscreteModules()
{
    registerModule<DiscreteDummy>(typeIdFor(DiscreteDummy::kTypeIds, false));
    registerModule<DiscreteDummy, bool>(typeIdFor(DiscreteDummy::kTypeIds, true));
    registerModule<DiscreteToAudio>();
    registerModule<AudioToDiscrete>();
    registerModule<DiscreteActivity>();
    registerModule<DiscreteTimeDelta>();
    registerModule<DiscreteBasicDelay>();
    registerModules<DiscreteMatrix, std::int32_t>();
}

} // namespace tarvik
