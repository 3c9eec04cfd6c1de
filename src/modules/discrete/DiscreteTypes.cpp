#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/discrete/DiscreteDummy.h"

#include <cstdint>

namespace tarvik {

// The creators of the built-in discrete module types, in catalogue order,
// the ids taken from the classes.
void registerDiscreteModules()
{
    registerModule<DiscreteDummy>(typeIdFor(DiscreteDummy::kTypeIds, false));
    registerModule<DiscreteDummy, bool>(typeIdFor(DiscreteDummy::kTypeIds, true));
}

} // namespace tarvik
