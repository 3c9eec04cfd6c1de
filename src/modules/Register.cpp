#include "modules/Register.h"

#include "modules/AudioDeviceOSCLink.h"

namespace tarvik {

void registerBuiltinModules()
{
    registerAudioModules();
    registerMIDIModules();
    registerTransportModules();
    linkAudioDeviceToOSC();
#ifdef NODLET_DISCRETE
    registerDiscreteModules();
#endif
}

} // namespace tarvik
