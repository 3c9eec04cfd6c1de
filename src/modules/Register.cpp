#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/AudioDeviceOSCLink.h"
#include "util/Log.h"

#include <string>

namespace tarvik {

void registerBuiltinModules()
{
    registerAudioModules();
    registerMIDIModules();
    registerMIDIBufferModules();
    registerMIDIUtilityModules();
    registerMIDIFilterModules();
    registerMIDIRemapperModules();
    registerMIDINoteLogicModules();
    registerMIDITransposerModules();
    registerTimedMIDIModules();
    registerTimedMIDIModules2();
    registerTransportModules();
    registerSequencerModules();
    registerMathModules();
    registerGeneratorModules();
    registerSpectralModules();
    linkAudioDeviceToOSC();
    registerAdapterModules();
#ifdef NODLET_DISCRETE
    registerDiscreteModules();
#endif
    registerClockAndEnvelopeModules();
    registerMatrixModules();
    registerAudioBufferModules();
    registerMonitorModules();
    registerFilePlayerModules();
    registerRecorderModules();
    registerLooperModules();
    registerGranulatorModules();
    registerParameterControlModules();
    registerOSCModules();
    for (const std::string& mismatch : BasicNodletsCatalogue::mismatches())
        Log::error("catalogue: %s", mismatch.c_str());
}

} // namespace tarvik
