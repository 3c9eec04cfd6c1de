#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/transport/NodletClock.h"
#include "modules/transport/SyncTransport.h"

namespace tarvik {

// One line per built-in transport and clock module type, in catalogue order.
void registerTransportModules()
{
    constexpr auto reg = &BasicNodletsCatalogue::registerCreator;
    reg("com.tarvik.SyncTransport", &createNodlet<SyncTransport>);
    reg("com.tarvik.Clock", &createNodlet<NodletClock>);
}

} // namespace tarvik
