#include "model/registry/TypeRow.h"
#include "modules/loopers/AudioFileLooper.h"
#include "modules/loopers/AudioFileLooper2.h"
#include "modules/loopers/MIDIFileLooper.h"

#include <span>

namespace tarvik {

// The MIDI file looper and the audio file loopers: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> looperTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIFileLooper>("MIDI file looper (merged)", "MIDI File\t", 1),
        typeRow<AudioFileLooper>("Tamboro Looper", "Audio File\t"),
        typeRow<AudioFileLooper2>("Looper", "Audio File\t"),
    };
    return kRows;
}

} // namespace tarvik
