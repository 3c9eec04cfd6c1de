#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/players/AudioFileStreamer.h"
#include "modules/players/BasicAudioFilePlayer.h"
#include "modules/players/CheapoSampler.h"

#include <cstdint>

namespace tarvik {

// The creators of the file players and the sampler.
void registerFilePlayerModules()
{
    for (const auto& type : BasicAudioFilePlayer::kTypeIds) {
        // The 2-channel players keep the shorter argument lists of their rows.
        if (type.key == BasicAudioFilePlayer::Key{0, 2})
            registerModule<BasicAudioFilePlayer>(type.typeId);
        else if (type.key == BasicAudioFilePlayer::Key{1, 2})
            registerModule<BasicAudioFilePlayer, int32_t>(type.typeId);
        else
            registerModule<BasicAudioFilePlayer, int32_t, uint32_t>(type.typeId);
    }
    registerModule<CheapoSampler>();
    for (const int32_t outputs : AudioFileStreamer::kOutputCounts)
        registerModule<AudioFileStreamer, int32_t>(AudioFileStreamer::typeIdOf(outputs));
}

} // namespace tarvik
