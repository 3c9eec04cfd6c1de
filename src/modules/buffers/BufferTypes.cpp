#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/buffers/BasicAudioBuffer.h"
#include "modules/buffers/BasicAudioBuffer2.h"

#include <cstdint>

namespace tarvik {

// The creators of the recordable audio buffers.
void registerAudioBufferModules()
{
    registerModule<BasicAudioBuffer>();
    for (const uint32_t channels : BasicAudioBuffer2::kChannelCounts)
        registerModule<BasicAudioBuffer2, uint32_t>(BasicAudioBuffer2::typeIdOf(channels, false));
    for (const uint32_t channels : BasicAudioBuffer2::kChannelCounts)
        registerModule<BasicAudioBuffer2, uint32_t, bool>(BasicAudioBuffer2::typeIdOf(channels, true));
}

} // namespace tarvik
