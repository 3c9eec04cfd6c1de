#include "modules/Register.h"

namespace tarvik {

void registerBuiltinModules()
{
    registerAudioModules();
    registerMIDIModules();
    registerTransportModules();
#ifdef NODLET_DISCRETE
    registerDiscreteModules();
#endif
}

} // namespace tarvik
