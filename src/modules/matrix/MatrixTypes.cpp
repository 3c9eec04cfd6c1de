#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/matrix/AudioMatrix2.h"
#include "modules/matrix/MIDIMatrix2.h"

#include <cstdint>

namespace tarvik {

// The creators of the audio and MIDI routing matrices.
void registerMatrixModules()
{
    registerModule<AudioMatrix>();
    for (const auto& [key, typeId] : AudioMatrix2::kTypeIds) {
        if (key.second)
            registerModule<AudioMatrix2, std::int32_t, bool>(typeId);
        else
            registerModule<AudioMatrix2, std::int32_t>(typeId);
    }
    registerModule<MIDIMatrix>();
    registerModules<MIDIMatrix2, std::int32_t>();
}

} // namespace tarvik
