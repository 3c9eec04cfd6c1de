#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/loopers/AudioFileLooper.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/loopers/MIDIFileLooper.h"

#include <cstdint>

namespace tarvik {

// The creators of the loopers.
void registerLooperModules()
{
    registerModule<MIDIFileLooper, int32_t>(MIDIFileLooper::kTypeId);
    registerModule<AudioFileLooper>();
    registerModule<AudioFileLooper2>();
}

} // namespace tarvik
