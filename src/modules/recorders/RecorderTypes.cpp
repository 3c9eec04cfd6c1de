#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/recorders/AudioBuffer.h"
#include "modules/recorders/AudioFileOutput.h"
#include "modules/recorders/MIDIFilePlayer.h"
#include "modules/recorders/MIDIFileRecorder.h"

#include <cstdint>

namespace tarvik {

// The creators of the audio file recorders, the audio buffer and the MIDI
// file player and recorder.
void registerRecorderModules()
{
    for (const int32_t channels : AudioFileOutput::kChannelCounts)
        registerModule<AudioFileOutput, int32_t>(AudioFileOutput::typeIdOf(channels));
    registerModule<AudioBuffer>();
    for (const int32_t outputs : MIDIFilePlayer::kOutputCounts)
        registerModule<MIDIFilePlayer, int32_t>(MIDIFilePlayer::typeIdOf(outputs));
    registerModule<MIDIFileRecorder>();
}

} // namespace tarvik
