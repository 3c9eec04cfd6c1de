#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/audio/sources/Constant.h"
#include "modules/discrete/DiscreteDummy.h"

namespace tarvik {

// One line per built-in discrete module type, in catalogue order.
void registerDiscreteModules()
{
    constexpr auto reg = &BasicNodletsCatalogue::registerCreator;
    reg("com.tarvik.DiscreteDummy", &createNodlet<DiscreteDummy>);
    reg("com.tarvik.DiscreteDummyTerminal", &createNodlet<DiscreteDummy, bool>);
    reg("com.tarvik.discrete.Constant", &createNodlet<Constant, int>);
}

} // namespace tarvik
