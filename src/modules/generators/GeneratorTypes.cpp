#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/generators/NodletRandom.h"
#include "modules/generators/SampleAndHold.h"
#include "modules/generators/TimeDomainConvolver.h"
#include "modules/generators/ToneGenerator.h"

namespace tarvik {

// The creators of the built-in generator module types, the ids taken from
// the classes.
void registerGeneratorModules()
{
    registerModule<SampleAndHold>();
    registerModule<ToneGenerator>();
    registerModule<NodletRandom>();
    registerModule<TimeDomainConvolver>();
}

} // namespace tarvik
