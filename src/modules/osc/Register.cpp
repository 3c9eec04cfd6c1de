#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/osc/OSCCreator.h"
#include "modules/osc/OSCCreator2.h"
#include "modules/osc/OSCExtractor.h"
#include "modules/osc/OSCExtractor2.h"
#include "modules/osc/OSCMIDI.h"

#include <cstdint>

namespace tarvik {

namespace {

// Every listed size of T; the discrete forms only where the type exists.
template <class T>
void registerOSCShapes()
{
    for (const auto& type : T::kTypeIds) {
#ifndef NODLET_DISCRETE
        if (type.key.discrete)
            continue;
#endif
        registerModule<T, uint32_t, int32_t>(type.typeId);
    }
}

} // namespace

// The creators of the OSC extractors, creators and OSC MIDI, the ids taken
// from the classes.
void registerOSCModules()
{
    registerOSCShapes<OSCExtractor>();
    registerOSCShapes<OSCExtractor2>();
    registerOSCShapes<OSCCreator>();
    registerOSCShapes<OSCCreator2>();
    registerModule<OSCMIDI>();
}

} // namespace tarvik
