#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/AudioDeviceOSCLink.h"
#include "util/Log.h"

#include <span>
#include <string>

namespace tarvik {

using TypeRows = std::span<const BasicNodletsCatalogue::Row>;

// The module families, each a folder's table of its types
// (<folder>/<Family>Types.cpp); a new family adds its line here.
TypeRows audioTypes();
TypeRows midiTypes();
TypeRows midiBufferTypes();
TypeRows midiUtilityTypes();
TypeRows midiFilterTypes();
TypeRows midiRemapperTypes();
TypeRows midiTransposerTypes();
TypeRows timedMIDITypes();
TypeRows midiPlayerTypes();
TypeRows transportTypes();
TypeRows sequencerTypes();
TypeRows mathTypes();
TypeRows generatorTypes();
TypeRows spectralTypes();
TypeRows spectralNoteTypes();
TypeRows perBinSpectralTypes();
#ifdef NODLET_DISCRETE
TypeRows discreteTypes();
#endif
TypeRows clockAndEnvelopeTypes();
TypeRows matrixTypes();
TypeRows audioBufferTypes();
TypeRows monitorTypes();
TypeRows filePlayerTypes();
TypeRows recorderTypes();
TypeRows looperTypes();
TypeRows granulatorTypes();
// Controller, note and signal to parameter modules, trigger, variable and
// sync extractor (param/ParamTypes.cpp).
TypeRows parameterControlTypes();
// OSC extractors, creators and OSC MIDI (osc/OSCTypes.cpp).
TypeRows oscTypes();
// Types listed whose classes are not built yet (ListedTypes.cpp).
TypeRows listedTypes();
// Installs the adapters that patches reach through services, not types
// (adapters/Register.cpp).
void registerAdapterModules();

void registerBuiltinModules()
{
    for (TypeRows (*family)() : {
             audioTypes,           midiTypes,         midiBufferTypes,  midiUtilityTypes, midiFilterTypes,
             midiRemapperTypes,    midiTransposerTypes, timedMIDITypes, midiPlayerTypes,
             transportTypes,       sequencerTypes,    mathTypes,        generatorTypes,   spectralTypes,
             spectralNoteTypes,    perBinSpectralTypes,
#ifdef NODLET_DISCRETE
             discreteTypes,
#endif
             clockAndEnvelopeTypes, matrixTypes,      audioBufferTypes, monitorTypes,     filePlayerTypes,
             recorderTypes,        looperTypes,       granulatorTypes,  parameterControlTypes, oscTypes,
             listedTypes,
         })
        BasicNodletsCatalogue::addRows(family());
    linkAudioDeviceToOSC();
    registerAdapterModules();
    for (const std::string& mismatch : BasicNodletsCatalogue::mismatches())
        Log::error("catalogue: %s", mismatch.c_str());
}

} // namespace tarvik
