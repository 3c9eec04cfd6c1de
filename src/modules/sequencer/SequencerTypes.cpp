#include "model/registry/TypeRow.h"
#include "modules/sequencer/MIDIStepSequencer.h"

#include <span>

namespace tarvik {

// The step sequencers: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> sequencerTypes()
{
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIStepSequencer>("Step Sequencer", "MIDI\t"),
    };
    return kRows;
}

} // namespace tarvik
