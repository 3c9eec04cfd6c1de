#include "modules/Register.h"

#include "modules/AudioDeviceOSCLink.h"

namespace tarvik {

void registerBuiltinModules()
{
    registerAudioModules();
    registerMIDIModules();
    registerTransportModules();
    linkAudioDeviceToOSC();
    registerAdapterModules();
#ifdef NODLET_DISCRETE
    registerDiscreteModules();
#endif
}

} // namespace tarvik
